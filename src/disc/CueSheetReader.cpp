// .cue sheets. The only source that includes libcue's header, whose names
// (Track, Cd, enum TrackMode ...) clash with libcdio's.
//
// libcue parses the tracks, their modes, INDEX times and CD-Text (handing
// titles back as the sheet's own bytes). What it does not keep, or keeps
// wrong, is read here from the lines themselves: the FILE each INDEX line
// stands under (libcue keeps one file name per track), each FILE's type, and
// PREGAP apart from an INDEX 00 gap. libcue's scanner also takes keywords in
// upper case only and prints its complaints on stderr, so it is handed a
// sheet of checked lines with the keywords upper-cased.

#include "disc/ImageSheet.h"
#include "disc/SheetNames.h"

#include <libcue.h>

#include <dlfcn.h>

#include <cctype>
#include <mutex>
#include <optional>

namespace qorv {

namespace {

constexpr std::size_t kMaxSheetBytes = 1 << 20;
constexpr std::int64_t kFramesPerSector = 588;
// Longer names and titles are no one's; libcue's scanner is not asked to
// hold them.
constexpr std::size_t kMaxTextBytes = 4096;

// One line split into words; a quoted word keeps its bytes as they are.
struct Line {
    int number = 0;
    std::string keyword; // upper case
    std::vector<std::string> words;
    bool lastQuoted = false;
};

std::vector<Line> splitLines(const std::string& text)
{
    std::vector<Line> lines;
    std::size_t pos = 0;
    int number = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string raw = text.substr(pos, end - pos);
        pos = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        ++number;
        Line line;
        line.number = number;
        std::size_t i = 0;
        while (i < raw.size()) {
            if (raw[i] == ' ' || raw[i] == '\t') {
                ++i;
                continue;
            }
            std::string word;
            if (raw[i] == '"') {
                const std::size_t close = raw.find('"', i + 1);
                word = raw.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
                i = close == std::string::npos ? raw.size() : close + 1;
                line.lastQuoted = true;
            } else {
                const std::size_t blank = raw.find_first_of(" \t", i);
                word = raw.substr(i, blank == std::string::npos ? std::string::npos : blank - i);
                i = blank == std::string::npos ? raw.size() : blank;
                line.lastQuoted = false;
            }
            if (line.keyword.empty() && !line.lastQuoted)
                line.keyword = sheet::Upper(word);
            else
                line.words.push_back(word);
        }
        if (!line.keyword.empty())
            lines.push_back(std::move(line));
    }
    return lines;
}

// A point of the sheet: a time in one of its files.
struct Point {
    int file = 0;
    std::int64_t frame = 0;
    bool operator<(const Point& o) const { return file != o.file ? file < o.file : frame < o.frame; }
    bool operator==(const Point& o) const = default;
};

struct ScannedTrack {
    int number = 0;
    int line = 0;
    bool data = false;
    std::optional<int> index00File;
    std::optional<int> index01File;
    std::int64_t pregapSectors = 0;
    std::int64_t postgapSectors = 0;
};

// Data tracks at the end of the sheet whose INDEX lines stand under an audio
// file: an Enhanced CD ripped as audio only (EAC writes its data track under
// the last WAVE FILE, at the place it has on the CD, past the audio's end).
// They are listed as data, each one empty sector long, and the audio before
// them ends where its file does. The index of the first such track, or the
// track count when there is none.
std::size_t firstDataTrackNotInImage(const std::vector<ScannedTrack>& tracks, const std::vector<SheetFile>& files)
{
    const auto inAudioFile = [&](const std::optional<int>& file) {
        return !file || files[static_cast<std::size_t>(*file)].kind == SheetFile::Kind::Decoded;
    };
    std::size_t first = tracks.size();
    while (first > 1 && tracks[first - 1].data && inAudioFile(tracks[first - 1].index00File)
        && inAudioFile(tracks[first - 1].index01File))
        --first;
    return first;
}

// libcue keeps parser state in globals.
std::mutex cueMutex;

// libcdio exports a cdtext_get of its own, which the dynamic linker binds in
// libcue's place: take libcue's from libcue itself.
using CdtextGet = const char* (*)(enum Pti, const Cdtext*);
CdtextGet libcueCdtextGet()
{
    static const CdtextGet get = [] {
        void* library = dlopen("libcue.so.2", RTLD_LAZY | RTLD_NOLOAD);
        if (library == nullptr)
            library = dlopen("libcue.so.2", RTLD_LAZY | RTLD_LOCAL);
        return library == nullptr ? nullptr : reinterpret_cast<CdtextGet>(dlsym(library, "cdtext_get"));
    }();
    return get;
}

std::string quoted(const std::string& word)
{
    return "\"" + word + "\"";
}

} // namespace

bool ReadCueSheet(const std::string& path, ImageSheet& sheet, std::string& error)
{
    std::string text;
    if (!sheet::ReadText(path, kMaxSheetBytes, text, error))
        return false;
    const auto fail = [&](int line, const std::string& reason) {
        error = path + (line > 0 ? ", line " + std::to_string(line) : std::string()) + ": " + reason;
        return false;
    };

    // Pass 1: check each line, note what libcue does not keep, and write the
    // lines that libcue is to read.
    std::string forLibcue;
    std::vector<ScannedTrack> tracks;
    for (const Line& line : splitLines(text)) {
        const std::string& k = line.keyword;
        const std::vector<std::string>& w = line.words;
        if (k == "FILE") {
            if (w.size() < 2)
                return fail(line.number, "FILE needs a name and a type");
            // An unquoted name may hold blanks: all words but the type.
            std::string name = w[0];
            for (std::size_t i = 1; i + 1 < w.size(); ++i)
                name += " " + w[i];
            const std::string type = sheet::Upper(w.back());
            if (name.empty() || name.find('"') != std::string::npos || name.size() > kMaxTextBytes)
                return fail(line.number, "FILE has no usable name");
            SheetFile file;
            sheet::FoundName found = sheet::FindNamedFile(path, name);
            file.path = std::move(found.path);
            file.triedCodePages = std::move(found.tried);
            if (sheet.codePage.empty())
                sheet.codePage = found.codePage;
            if (type == "BINARY")
                file.kind = SheetFile::Kind::LittleEndian;
            else if (type == "MOTOROLA")
                file.kind = SheetFile::Kind::BigEndian;
            else if (type == "WAVE" || type == "AIFF" || type == "MP3" || type == "FLAC" || type == "OGG")
                file.kind = SheetFile::Kind::Decoded;
            else
                return fail(line.number, "FILE type " + w.back() + " is not known");
            sheet.files.push_back(file);
            // The files are taken from these lines, not from libcue, which
            // complains of a track's second FILE and reads a Shift_JIS name
            // ending in 0x5C as an escape: it is handed one plain FILE line.
            if (sheet.files.size() == 1)
                forLibcue += "FILE \"sheet\" BINARY\n";
        } else if (k == "TRACK") {
            if (sheet.files.empty())
                return fail(line.number, "TRACK before any FILE");
            if (w.size() != 2 || w[0].empty() || w[0].size() > 2 || !std::isdigit(static_cast<unsigned char>(w[0][0]))
                || !std::isdigit(static_cast<unsigned char>(w[0].back())))
                return fail(line.number, "TRACK needs a number from 1 to 99 and a mode");
            const int number = std::stoi(w[0]);
            if (number < 1 || (!tracks.empty() && number != tracks.back().number + 1))
                return fail(line.number, "track " + w[0] + " is out of order");
            const std::string mode = sheet::Upper(w[1]);
            // Only what libcue's grammar takes: on anything else it fails
            // and leaks what it had parsed.
            if (mode != "AUDIO" && mode != "CDG" && mode != "MODE1/2048" && mode != "MODE1/2352" && mode != "MODE2/2336"
                && mode != "MODE2/2352" && mode != "CDI/2336" && mode != "CDI/2352")
                return fail(line.number, "track mode " + w[1] + " is not known");
            tracks.push_back({number, line.number, mode != "AUDIO" && mode != "CDG", {}, {}, 0, 0});
            forLibcue += "TRACK " + std::to_string(number) + " " + mode + "\n";
        } else if (k == "INDEX" || k == "PREGAP" || k == "POSTGAP") {
            if (tracks.empty())
                return fail(line.number, k + " before any TRACK");
            const bool index = k == "INDEX";
            std::int64_t sectors = 0;
            if (w.size() != (index ? 2u : 1u) || !sheet::ParseMsf(w.back(), sectors))
                return fail(line.number, index ? "INDEX needs a number and a time MM:SS:FF" : k + " needs a time MM:SS:FF");
            ScannedTrack& track = tracks.back();
            if (!index) {
                (k == "PREGAP" ? track.pregapSectors : track.postgapSectors) = sectors;
                forLibcue += k + " " + w[0] + "\n";
                continue;
            }
            if (w[0].empty() || w[0].size() > 2 || !std::isdigit(static_cast<unsigned char>(w[0][0]))
                || !std::isdigit(static_cast<unsigned char>(w[0].back())))
                return fail(line.number, "INDEX needs a number from 0 to 99");
            const int number = std::stoi(w[0]);
            const int file = static_cast<int>(sheet.files.size()) - 1;
            if (number == 0) {
                if (track.index00File || track.index01File)
                    return fail(line.number, "INDEX 00 must come first in its track");
                track.index00File = file;
            } else if (number == 1) {
                if (track.index01File)
                    return fail(line.number, "a second INDEX 01");
                track.index01File = file;
            } else if (!track.index01File) {
                return fail(line.number, "INDEX " + w[0] + " before INDEX 01");
            }
            forLibcue += "INDEX " + std::to_string(number) + " " + w[1] + "\n";
        } else if (k == "TITLE" || k == "PERFORMER") {
            if (w.size() != 1 || w[0].find('"') != std::string::npos || w[0].size() > kMaxTextBytes)
                continue; // a title libcue could not take; the disc plays without it
            // libcue's scanner takes a backslash before a quote for an
            // escape (and keeps both bytes); a Shift_JIS title may end in a
            // trail byte 0x5C, so such a title gets a blank that is taken
            // off again below.
            forLibcue += k + " " + quoted(w[0].empty() || w[0].back() != '\\' ? w[0] : w[0] + " ") + "\n";
        }
        // REM, CATALOG, ISRC, FLAGS, SONGWRITER, CDTEXTFILE, ...: not needed.
    }
    if (tracks.empty())
        return fail(0, "the sheet holds no tracks");
    for (const ScannedTrack& t : tracks) {
        if (!t.index01File)
            return fail(t.line, "track " + std::to_string(t.number) + " has no INDEX 01");
    }

    std::lock_guard lock(cueMutex);
    Cd* cd = cue_parse_string(forLibcue.c_str());
    if (cd == nullptr)
        return fail(0, "libcue cannot read the sheet");
    struct Free {
        Cd* cd;
        ~Free() { cd_delete(cd); }
    } freeCd {cd};
    if (cd_get_ntrack(cd) != static_cast<int>(tracks.size()))
        return fail(0, "libcue reads " + std::to_string(cd_get_ntrack(cd)) + " tracks, not " + std::to_string(tracks.size()));

    const CdtextGet get = libcueCdtextGet();
    const auto cdText = [get, &sheet](Cdtext* text, DiscText::Entry& entry) {
        if (text == nullptr || get == nullptr)
            return;
        const auto bytes = [&sheet](const char* value) {
            std::string text = value;
            if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\\ ") == 0)
                text.pop_back();
            return SheetTextToUtf8(text, sheet.codePage);
        };
        if (const char* title = get(PTI_TITLE, text))
            entry.title = bytes(title);
        if (const char* performer = get(PTI_PERFORMER, text))
            entry.performer = bytes(performer);
    };
    cdText(cd_get_cdtext(cd), sheet.text.disc);

    const std::size_t notInImage = firstDataTrackNotInImage(tracks, sheet.files);

    // Where each track begins (its first INDEX; track 1 at the start of the
    // first file) and where its INDEX 01 is.
    std::vector<Point> begins;
    std::vector<Point> index01s;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const ScannedTrack& scanned = tracks[i];
        const Track* track = cd_get_track(cd, static_cast<int>(i) + 1);
        if (track == nullptr)
            return fail(scanned.line, "libcue lost track " + std::to_string(scanned.number));
        const long i0 = track_get_index(track, 0);
        const long i1 = track_get_index(track, 1);
        if (i1 < 0 || (scanned.index00File && i0 < 0))
            return fail(scanned.line, "libcue lost an INDEX of track " + std::to_string(scanned.number));
        const Point index01 {*scanned.index01File, static_cast<std::int64_t>(i1) * kFramesPerSector};
        const Point begin = i == 0 ? Point {0, 0}
            : scanned.index00File  ? Point {*scanned.index00File, static_cast<std::int64_t>(i0) * kFramesPerSector}
                                   : index01;
        if (index01 < begin)
            return fail(scanned.line, "track " + std::to_string(scanned.number) + ": INDEX 01 comes before INDEX 00");
        if (!begins.empty() && begin < index01s.back())
            return fail(scanned.line, "track " + std::to_string(scanned.number) + " starts before track "
                + std::to_string(tracks[i - 1].number) + "'s INDEX 01");
        begins.push_back(begin);
        index01s.push_back(index01);

        SheetTrack out;
        out.number = scanned.number;
        switch (track_get_mode(track)) {
        case MODE_AUDIO:
            break;
        case MODE_MODE1_RAW:
        case MODE_MODE2_RAW:
            out.audio = false;
            break;
        default:
            if (i >= notInImage) {
                out.audio = false; // no sector of it is read, whatever their size
                break;
            }
            return fail(scanned.line, "track " + std::to_string(scanned.number)
                + " is a data track of other than 2352-byte sectors, which is not read");
        }
        sheet.tracks.push_back(std::move(out));
        if (static_cast<std::size_t>(scanned.number) > sheet.text.tracks.size())
            sheet.text.tracks.resize(static_cast<std::size_t>(scanned.number));
        cdText(track_get_cdtext(track), sheet.text.tracks[static_cast<std::size_t>(scanned.number) - 1]);
    }

    // The pieces of the files from one point to the next.
    const int fileCount = static_cast<int>(sheet.files.size());
    const Point sheetEnd {fileCount, 0};
    const auto span = [&](std::vector<SheetPiece>& pieces, Point from, Point end) {
        if (from.file == end.file) {
            if (end.frame > from.frame)
                pieces.push_back({from.file, from.frame, end.frame - from.frame});
            return;
        }
        pieces.push_back({from.file, from.frame, -1});
        for (int f = from.file + 1; f < end.file; ++f)
            pieces.push_back({f, 0, -1});
        if (end.file < fileCount && end.frame > 0)
            pieces.push_back({end.file, 0, end.frame});
    };
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        SheetTrack& track = sheet.tracks[i];
        const bool inImage = i < notInImage;
        const Point next = i + 1 < tracks.size() ? begins[i + 1] : sheetEnd;
        if (inImage)
            span(track.pieces, begins[i], index01s[i]);
        if (tracks[i].pregapSectors > 0)
            track.pieces.push_back({-1, 0, tracks[i].pregapSectors * kFramesPerSector});
        track.index01Piece = static_cast<int>(track.pieces.size());
        track.index01Offset = 0;
        if (!inImage) {
            track.pieces.push_back({-1, 0, kFramesPerSector});
            continue;
        }
        const std::size_t audioFrom = track.pieces.size();
        span(track.pieces, index01s[i], next);
        if (i + 1 == notInImage && notInImage < tracks.size()) {
            for (std::size_t p = audioFrom; p < track.pieces.size(); ++p)
                track.pieces[p].toFileEnd = true;
        }
        if (tracks[i].postgapSectors > 0)
            track.pieces.push_back({-1, 0, tracks[i].postgapSectors * kFramesPerSector});
    }
    return true;
}

} // namespace qorv
