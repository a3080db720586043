/*
 * Works out how parsed lyrics change one track's section of the data file, and then makes that
 * change. PlanImport measures each line with FitLine, cuts what is too long, and lists the keys to
 * set: W for a line's text, T for its start and S for its character times. Nothing is written
 * until SaveImport passes the list on. SaveImport also passes IsStaleKey, which picks the keys
 * left over from longer, older lyrics by the counts kept in the plan, so the values and counts of
 * a plan must stay as PlanImport made them.
 */
#include "lyrics/LyricsImport.h"

#include "disc/CdFormat.h"
#include "lyrics/LyricsTime.h"
#include "profile/Cp932.h"
#include "profile/ProfileCache.h"
#include "profile/ProfileFile.h"

#include <algorithm>
#include <fstream>

namespace qorv::lyrics {

namespace {

// A line index or character index as the program writes it: decimal, no
// leading zero. Nothing for anything else.
std::optional<std::size_t> Index(std::string_view digits)
{
    // Nine digits at most keep the value within 32 bits. "0" is an index, "007" is not, so a key
    // in a form the program does not write is left alone.
    if (digits.empty() || digits.size() > 9 || (digits.size() > 1 && digits[0] == '0'))
        return std::nullopt;
    std::size_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
}

// True for a W, T or S key of the track section that the new lyrics do not
// set. Keys are found without case, as the program reads them.
bool IsStaleKey(std::string_view key, const ImportPlan& plan)
{
    if (key.size() < 2)
        return false;
    // Clearing bit 0x20 turns an ASCII small letter into its capital: 'w' (0x77) becomes 'W'
    // (0x57).
    const char kind = static_cast<char>(key[0] & ~0x20);
    const std::string_view rest = key.substr(1);
    // With 12 new lines W11 stays and W12 goes. T keys are judged only in a timed import; a plain
    // one leaves the old times in place.
    if (kind == 'W' || (kind == 'T' && plan.timed)) {
        const auto n = Index(rest);
        return n && *n >= plan.lineCount;
    }
    if (kind != 'S' || !plan.timed)
        return false;
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos)
        return false;
    const auto n = Index(rest.substr(0, dash));
    const auto k = Index(rest.substr(dash + 1));
    if (!n || !k)
        return false;
    return *n >= plan.lineCount || *k >= plan.characterTimes[*n];
}

std::string FirstCharacters(const std::string& text, std::size_t count)
{
    std::string kept;
    const std::vector<std::string_view> characters = SplitCharacters(text);
    for (std::size_t k = 0; k < std::min(count, characters.size()); ++k)
        kept += characters[k];
    return kept;
}

} // namespace

// Most lines fit and need one encoding pass; only a longer one is measured by character. Either
// way, bytes is the size of the whole line, including what is cut.
LineFit FitLine(std::string_view text, bool shiftJisFile)
{
    LineFit fit;
    const std::vector<std::string_view> characters = SplitCharacters(text);
    // The whole line at once; character by character only to find the cut.
    const auto questionMarks = [](std::string_view bytes) { return std::count(bytes.begin(), bytes.end(), '?'); };
    const std::string encoded = shiftJisFile ? cp932::Encode(text) : std::string(text);
    if (encoded.size() <= ProfileFile::kMaxValueBytes) {
        fit.bytes = encoded.size();
        fit.keptCharacters = characters.size();
        // More question marks after encoding than before means that some character was replaced.
        // The count is exact because the second byte of a Shift_JIS character is never '?' (0x3F).
        fit.unmappable = questionMarks(encoded) != questionMarks(text);
        return fit;
    }
    for (const std::string_view character : characters) {
        std::size_t bytes = character.size();
        if (shiftJisFile) {
            const std::string encoded = cp932::Encode(character);
            bytes = encoded.size();
            // A question mark that was in the text already is not a replacement.
            fit.unmappable = fit.unmappable || (encoded == "?" && character != "?");
        }
        fit.bytes += bytes;
        // The sum keeps growing past the limit, so no later, shorter character is counted as kept
        // after a gap. 200 characters of two bytes make 400 bytes, of which 127 characters (254
        // bytes) are kept.
        if (fit.bytes <= ProfileFile::kMaxValueBytes)
            ++fit.keptCharacters;
    }
    fit.cut = fit.keptCharacters < characters.size();
    return fit;
}

// Three bytes are enough for the longest of the marks. For a missing or shorter file gcount says
// how many were read, down to none, and just those are judged.
bool IsShiftJisDataFile(const std::string& dataFile)
{
    std::ifstream in(dataFile, std::ios::binary);
    char head[3] = {};
    in.read(head, sizeof head);
    return ProfileFile::EncodingOf(std::string_view(head, static_cast<std::size_t>(in.gcount()))) ==
           ProfileFile::Encoding::Cp932;
}

ImportPlan PlanImport(const ParsedLyrics& parsed, const TrackLyrics& current, std::string_view discKey, int track,
                      bool shiftJisFile, std::optional<int> trackLengthFrames)
{
    ImportPlan plan;
    plan.section = TrackSection(discKey, track);
    plan.notes = parsed.notes;
    plan.timed = parsed.format != Format::Text;
    plan.replacesTimes = plan.timed && current.hasTimes();
    plan.lineCount = parsed.lines.size();

    // The caller's length wins; the file's own tag is used only without it. The tag must parse and
    // be storable, which also keeps the cast to int in range. Otherwise no length is known and no
    // time is checked against one.
    if (!trackLengthFrames)
        if (const auto tag = parsed.tags.find("length"); tag != parsed.tags.end())
            if (const auto ms = ParseLrcStamp(tag->second); ms && Storable(MillisecondsToFrames(*ms)))
                trackLengthFrames = static_cast<int>(MillisecondsToFrames(*ms));

    // Only fills a gap: a title that the track has already is kept, and setsTitle stays false.
    if (const auto title = parsed.tags.find("ti"); title != parsed.tags.end() && !title->second.empty() &&
                                                   current.title.empty()) {
        plan.values.emplace_back("Title", title->second);
        plan.setsTitle = true;
    }
    // The ID tags that the data file keeps for the export, cut as a line is.
    for (const KeptTag& kept : kKeptLrcTags) {
        const auto tag = parsed.tags.find(std::string(kept.name));
        if (tag == parsed.tags.end() || tag->second.empty())
            continue;
        const LineFit fit = FitLine(tag->second, shiftJisFile);
        if (fit.unmappable || fit.cut)
            plan.notes.push_back({0, "the " + std::string(kept.name) + " tag is stored cut to 255 bytes or with ?",
                                  std::string(kept.name) + " タグは 255 バイトまでで切るか、表せない文字を ? にして保存します"});
        plan.values.emplace_back(std::string(kept.key), FirstCharacters(tag->second, fit.keptCharacters));
    }
    for (std::size_t n = 0; n < parsed.lines.size(); ++n) {
        const LyricLine& line = parsed.lines[n];
        // Notes name the line in the source file; without that record the lyric line's own
        // position, from 1, stands in.
        const int number = n < parsed.sourceLines.size() ? parsed.sourceLines[n] : static_cast<int>(n + 1);
        const LineFit fit = FitLine(line.text, shiftJisFile);
        std::string text = line.text;
        if (fit.unmappable)
            plan.notes.push_back({number, "holds characters Shift_JIS cannot hold; they are stored as ?",
                                  "Shift_JIS で表せない文字があり、? として保存します"});
        if (fit.cut) {
            // A reader keeps no more of a line than can be stored, so of a
            // longer one only that much is known.
            const bool readCut = line.text.size() > kMostLineBytesKept;
            const std::string size = std::to_string(readCut ? kMostLineBytesKept : fit.bytes);
            plan.notes.push_back({number,
                                  "takes " + std::string(readCut ? "more than " : "") + size +
                                      " bytes; stored cut to the first " + std::to_string(ProfileFile::kMaxValueBytes),
                                  size + (readCut ? " バイトを超え、" : " バイトあり、") +
                                      std::to_string(ProfileFile::kMaxValueBytes) + " バイトまでで切って保存します"});
            text = FirstCharacters(text, fit.keptCharacters);
        }
        const std::string index = std::to_string(n);
        plan.values.emplace_back("W" + index, text);
        // A plain import stops here for each line and leaves characterTimes empty. IsStaleKey
        // checks timed before it looks there.
        if (!plan.timed)
            continue;
        // Read without a test: a timed format's parser has to give every line a start.
        plan.values.emplace_back("T" + index, cd::FormatTrackTime(*line.start));
        // Times of characters that were cut are dropped. With 140 times and 127 characters kept,
        // the S keys end at 126. The count is recorded even when it is 0, so that characterTimes
        // keeps one entry per line.
        const std::size_t times = std::min(line.charTimes.size(), fit.keptCharacters);
        plan.characterTimes.push_back(times);
        for (std::size_t k = 0; k < times; ++k)
            plan.values.emplace_back("S" + index + "-" + std::to_string(k), cd::FormatTrackTime(line.charTimes[k]));
        // The latest time that is stored for the line, found by searching because the character
        // times are not taken to be in order.
        const int last = std::max(*line.start, times > 0 ? *std::max_element(line.charTimes.begin(),
                                                                             line.charTimes.begin() + static_cast<std::ptrdiff_t>(times))
                                                         : 0);
        if (trackLengthFrames && last > *trackLengthFrames)
            plan.notes.push_back({number,
                                  "time " + cd::FormatTrackTime(last) + " is past the track's length " +
                                      cd::FormatTrackTime(*trackLengthFrames) + "; kept",
                                  "時間 " + cd::FormatTrackTime(last) + " が曲の長さ " +
                                      cd::FormatTrackTime(*trackLengthFrames) + " を過ぎていますが、そのまま保存します"});
    }
    std::stable_sort(plan.notes.begin(), plan.notes.end(), [](const Note& a, const Note& b) { return a.line < b.line; });
    return plan;
}

bool SaveImport(const ImportPlan& plan, const std::string& dataFile)
{
    // The predicate may run on the profile layer's writer thread after this
    // returns: it keeps a copy of the plan.
    return EditIniSection(plan.section, plan.values, [plan](std::string_view key) { return IsStaleKey(key, plan); },
                          dataFile);
}

} // namespace qorv::lyrics
