/*
 * Turns a parsed sheet into a disc of sectors and serves reads from it. open() picks the reader by
 * extension and hands the sheet to layOut(), which opens the files, then walks the tracks with one
 * running frame cursor, recording where each stretch of audio lies in a file. readSectors() later
 * maps a sector range back through those segments, and whatever no segment covers is silence. The
 * table of contents comes from the same cursor, so sector numbers and segments agree.
 */
#include "disc/ImageDisc.h"

#include "disc/CdFormat.h"
#include "disc/ImageSheet.h"
#include "disc/SheetNames.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace qorv {

namespace {

constexpr std::int64_t kFramesPerSector = cd::kSampleFramesPerSector;

bool hasExtension(const std::string& path, const char* extension)
{
    // A slash after the last dot means the dot belongs to a folder: "/rips.cue/disc" has no
    // extension. `extension` must be given in upper case, dot included.
    const auto dot = path.find_last_of('.');
    return dot != std::string::npos && path.find('/', dot) == std::string::npos
        && sheet::Upper(path.substr(dot)) == extension;
}

} // namespace

bool ImageDisc::isSheet(const std::string& path)
{
    return hasExtension(path, ".CUE") || hasExtension(path, ".TOC");
}

std::unique_ptr<ImageDisc> ImageDisc::open(const std::string& sheetPath, std::string& error)
{
    ImageSheet sheet;
    const bool read = hasExtension(sheetPath, ".TOC") ? ReadTocSheet(sheetPath, sheet, error)
                                                      : ReadCueSheet(sheetPath, sheet, error);
    if (!read)
        return nullptr;
    return layOut(sheetPath, sheet, error);
}

std::unique_ptr<ImageDisc> ImageDisc::layOut(const std::string& sheetPath, const ImageSheet& sheet, std::string& error)
{
    std::unique_ptr<ImageDisc> disc(new ImageDisc);
    const auto fail = [&](const std::string& reason) -> std::unique_ptr<ImageDisc> {
        error = sheetPath + ": " + reason;
        return nullptr;
    };

    // One source per file, however many tracks it holds.
    std::map<std::tuple<std::string, int, std::int64_t>, FrameSource*> opened;
    // Indexed like sheet.files; entries may share a source. The pointers stay valid because
    // disc->sources_ owns the objects on the heap.
    std::vector<FrameSource*> sourceOf(sheet.files.size(), nullptr);
    for (std::size_t i = 0; i < sheet.files.size(); ++i) {
        const SheetFile& file = sheet.files[i];
        // Kind and offset belong to the key because the same bytes give different frames under
        // another byte order or starting point.
        const auto key = std::make_tuple(file.path, static_cast<int>(file.kind), file.byteOffset);
        if (const auto found = opened.find(key); found != opened.end()) {
            sourceOf[i] = found->second;
            continue;
        }
        if (!file.triedCodePages.empty())
            return fail(sheet::NameProblem(file));
        std::string why;
        std::unique_ptr<FrameSource> source = file.kind == SheetFile::Kind::Decoded
            ? OpenAudioFileSource(file.path, why)
            : OpenRawSource(file.path, file.kind == SheetFile::Kind::BigEndian, file.byteOffset, why);
        if (!source)
            return fail(why);
        sourceOf[i] = source.get();
        opened.emplace(key, source.get());
        disc->sources_.push_back(std::move(source));
    }

    std::int64_t cursor = 0;
    for (const SheetTrack& track : sheet.tracks) {
        const std::int64_t begin = cursor;
        // With INDEX 01 inside a piece, -1 holds the place until the loop reaches that piece and
        // knows its disc position. After 88200 frames of silence as piece 0, an index at offset 0
        // of piece 1 lands on frame 88200, sector 150.
        std::int64_t index01 = track.index01Piece < 0 ? begin + track.index01Offset : -1;
        for (std::size_t p = 0; p < track.pieces.size(); ++p) {
            const SheetPiece& piece = track.pieces[p];
            if (static_cast<int>(p) == track.index01Piece)
                index01 = cursor + track.index01Offset;
            std::int64_t frames = piece.frames;
            if (piece.file >= 0) {
                FrameSource* source = sourceOf[static_cast<std::size_t>(piece.file)];
                const std::int64_t held = source->frames();
                // Clips to what the file holds: with 1000 frames held, a toFileEnd piece of 900
                // from frame 400 becomes 600. A start past the end is not clipped, or gives a
                // negative length, and fails the next check.
                if (frames < 0 || (piece.toFileEnd && piece.firstFrame <= held && piece.firstFrame + frames > held))
                    frames = held - piece.firstFrame;
                if (frames < 0 || piece.firstFrame + frames > held)
                    return fail(source->path() + " is shorter than its sheet says: track " + std::to_string(track.number)
                        + " needs " + std::to_string(piece.firstFrame + std::max<std::int64_t>(frames, 0))
                        + " frames of it, it holds " + std::to_string(held));
                if (!track.audio && sheet.files[static_cast<std::size_t>(piece.file)].kind == SheetFile::Kind::Decoded)
                    return fail("data track " + std::to_string(track.number) + " is in an audio file");
                // Data tracks get no segment but still advance the cursor, so later tracks keep
                // their place and the data reads as silence.
                if (track.audio && frames > 0)
                    disc->segments_.push_back({cursor, frames, source, piece.firstFrame});
            }
            cursor += frames;
        }
        if (index01 < 0)
            index01 = cursor + track.index01Offset; // INDEX 01 after the last piece: an empty track
        // Whole sectors: a file that ends inside one is followed by silence.
        cursor = (cursor + kFramesPerSector - 1) / kFramesPerSector * kFramesPerSector;
        const std::int64_t lsn = index01 / kFramesPerSector;
        // Checked in 64 bits, before the casts to int32 could cut the values.
        if (lsn > INT32_MAX / 2 || cursor / kFramesPerSector > INT32_MAX / 2)
            return fail("track " + std::to_string(track.number) + " lies beyond any disc's length");
        disc->toc_.tracks.push_back({track.number, static_cast<std::int32_t>(lsn), track.audio});
    }
    disc->toc_.leadoutLsn = static_cast<std::int32_t>(cursor / kFramesPerSector);
    if (const std::string problem = TocProblem(disc->toc_); !problem.empty())
        return fail(problem);
    disc->text_ = sheet.text;
    return disc;
}

bool ImageDisc::readSectors(std::int32_t lsn, int count, std::int16_t* samples)
{
    if (count <= 0 || lsn < 0 || lsn + count > toc_.leadoutLsn)
        return false;
    std::lock_guard lock(mutex_);
    const std::int64_t first = lsn * kFramesPerSector;
    const std::int64_t end = (lsn + count) * kFramesPerSector;
    // Cleared first, since the loop below writes just the parts that segments cover; gaps, data
    // tracks and sector padding stay zero.
    std::memset(samples, 0, static_cast<std::size_t>(end - first) * cd::kChannels * sizeof(std::int16_t));
    // Finds the first segment starting after `first`; the one before it may still reach into the
    // range. With segments at 0 and 5880, sector 10 (frame 5880) gives the end, and the step back
    // gives the second. This needs segments_ sorted, which the growing cursor ensures.
    auto segment = std::upper_bound(segments_.begin(), segments_.end(), first,
        [](std::int64_t frame, const Segment& s) { return frame < s.discFrame; });
    if (segment != segments_.begin())
        --segment;
    for (; segment != segments_.end() && segment->discFrame < end; ++segment) {
        const std::int64_t from = std::max(first, segment->discFrame);
        const std::int64_t to = std::min(end, segment->discFrame + segment->frames);
        // The segment stepped back to may end before `first`, when the read starts in a gap.
        if (from >= to)
            continue;
        if (!segment->source->read(segment->sourceFrame + (from - segment->discFrame), static_cast<std::size_t>(to - from),
                samples + (from - first) * cd::kChannels))
            return false;
    }
    return true;
}

bool ImageDisc::present()
{
    // Shares the lock with readSectors(), as a FrameSource takes calls from one thread at a time.
    std::lock_guard lock(mutex_);
    return std::all_of(sources_.begin(), sources_.end(), [](const auto& s) { return s->intact(); });
}

} // namespace qorv
