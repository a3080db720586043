#include "lyrics/LrcFormat.h"

#include "disc/CdFormat.h"
#include "lyrics/LyricsTime.h"
#include "lyrics/Syllables.h"
#include "lyrics/TextPieces.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <numeric>

namespace qorv::lyrics {

namespace {

// Goes through centiseconds because that is the resolution of an LRC stamp.
std::string Stamp(int frames)
{
    return FormatLrcStamp(FramesToCentiseconds(frames));
}

// An ID tag's value as players read it: up to the first ']', on one line (a
// line break would end the tag and start a line of its own). Brackets become
// their full-width forms, which show the same; line breaks become blanks.
std::string TagValue(std::string_view value)
{
    std::string out;
    for (const char c : value) {
        if (c == '[')
            out += "\xEF\xBC\xBB"; // ［
        else if (c == ']')
            out += "\xEF\xBC\xBD"; // ］
        else
            out += c == '\r' || c == '\n' ? ' ' : c;
    }
    return out;
}

// An ID tag's name: a letter or '#', then letters and digits ([ti:...], [#:comment]).
bool IsTagName(std::string_view name)
{
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '#'))
        return false;
    // After the first character '#' and '_' are accepted too. A name cannot start with a digit,
    // which keeps a time such as 00:12 from passing as a tag.
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '#' || c == '_'; });
}

// One line of the file as read, before offset and sorting.
struct SourceLine {
    int number;
    // Not empty for a line that ParseLrc keeps; the second stage takes its front and its minimum
    // without a check.
    std::vector<long long> starts; // ms, in the order the tags stand
    struct Word {
        std::optional<long long> ms; // none: text before the first word stamp
        std::string text;
    };
    std::vector<Word> words;
};

// The words of a line's text after its time tags: <mm:ss.xx> opens a word,
// and so does [mm:ss.xx] (the dialect that writes word stamps as time tags
// inside the line). False for a '<' or '[' with digits and a colon that opens
// no valid stamp.
bool ReadWords(std::string_view text, std::vector<SourceLine::Word>& words, bool& stamped)
{
    words.push_back({std::nullopt, std::string()});
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find_first_of("<[", pos);
        words.back().text += text.substr(pos, open == std::string_view::npos ? std::string_view::npos : open - pos);
        if (open == std::string_view::npos)
            break;
        // Digits and a colon open a stamp; anything else ("<3", "[intro]") is text.
        std::size_t digits = open + 1;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
            ++digits;
        const bool stampLike = digits > open + 1 && digits < text.size() && text[digits] == ':';
        const std::size_t close = text.find(text[open] == '<' ? '>' : ']', open);
        if (!stampLike) {
            words.back().text += text[open];
            pos = open + 1;
            continue;
        }
        if (close == std::string_view::npos)
            return false;
        const auto ms = ParseLrcStamp(text.substr(open + 1, close - open - 1));
        if (!ms)
            return false;
        words.push_back({*ms, std::string()});
        stamped = true;
        pos = close + 1;
    }
    return true;
}

std::optional<long long> ParseOffset(std::string_view value)
{
    value = TrimBlanks(value);
    if (!value.empty() && value.front() == '+')
        value.remove_prefix(1);
    long long offset = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), offset);
    // Beyond a day either way it is no offset of a track's lyrics (and would
    // overflow the times it moves).
    constexpr long long kDayMs = 24LL * 60 * 60 * 1000;
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || offset > kDayMs ||
        offset < -kDayMs)
        return std::nullopt;
    return offset;
}

} // namespace

std::string WriteLrc(const TrackLyrics& lyrics, bool enhanced)
{
    std::string out;
    const auto tag = [&out](std::string_view name, const std::string& value) {
        if (!value.empty())
            out += "[" + std::string(name) + ":" + TagValue(value) + "]\n";
    };
    tag("ti", lyrics.title);
    for (const KeptTag& kept : kKeptLrcTags) {
        const auto stored = lyrics.tags.find(std::string(kept.name));
        const std::string value = stored == lyrics.tags.end() ? std::string() : stored->second;
        // The disc's registered title before the one an import brought.
        tag(kept.name, kept.name == "al" && !lyrics.discTitle.empty() ? lyrics.discTitle : value);
    }
    const std::size_t count = lyrics.timedLineCount();
    for (std::size_t n = 0; n < count; ++n) {
        const LyricLine& line = lyrics.lines[n];
        out += "[" + Stamp(*line.start) + "]";
        if (!enhanced || line.charTimes.empty()) {
            out += line.text + "\n";
            continue;
        }
        for (const Syllable& syllable : SyllablesOf(line)) {
            if (syllable.time)
                out += "<" + Stamp(*syllable.time) + ">";
            out += syllable.text;
        }
        out += "<" + Stamp(LineEnd(lyrics, n)) + ">\n";
    }
    // The last line's end, as players and converters read an LRC file: the
    // time of an empty line.
    if (count > 0)
        out += "[" + Stamp(LineEnd(lyrics, count - 1)) + "]\n";
    return out;
}

bool LooksLikeLrcLine(std::string_view line)
{
    line = TrimBlanks(line);
    if (!line.starts_with('['))
        return false;
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return false;
    // Only the first bracket is judged: "[00:12.00]" and "[ti:x]" pass, while "[Events]" has no
    // colon and fails.
    const std::string_view inside = line.substr(1, close - 1);
    if (ParseLrcStamp(inside))
        return true;
    const std::size_t colon = inside.find(':');
    return colon != std::string_view::npos && IsTagName(inside.substr(0, colon));
}

ParsedLyrics ParseLrc(const std::vector<std::string>& lines)
{
    ParsedLyrics parsed;
    parsed.format = Format::Lrc;
    std::vector<SourceLine> source;
    long long offsetMs = 0;

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        const std::string_view line = TrimBlanks(lines[i]);
        if (line.empty())
            continue;
        if (!line.starts_with('[')) {
            parsed.note(number, "no time tag; line skipped", "時間タグがないため読み飛ばしました");
            continue;
        }
        SourceLine read{number, {}, {}};
        std::size_t pos = 0;
        bool malformed = false, tagLine = false;
        while (pos < line.size() && line[pos] == '[') {
            // After the time tags, brackets that hold no time are the line's
            // text ("[00:12.00][intro]"); a digit there is a broken time.
            if (!read.starts.empty() &&
                !(pos + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[pos + 1]))))
                break;
            const std::size_t close = line.find(']', pos);
            if (close == std::string_view::npos) {
                malformed = true;
                break;
            }
            const std::string_view inside = line.substr(pos + 1, close - pos - 1);
            if (const auto ms = ParseLrcStamp(inside)) {
                read.starts.push_back(*ms);
                pos = close + 1;
                continue;
            }
            const std::size_t colon = inside.find(':');
            if (read.starts.empty() && colon != std::string_view::npos && IsTagName(inside.substr(0, colon))) {
                // An ID tag's value runs to the line's last ']', so a title may hold ']'.
                const std::string name = Lower(inside.substr(0, colon));
                const std::size_t last = line.rfind(']');
                const std::string value(TrimBlanks(line.substr(pos + 1 + colon + 1, last - (pos + 1 + colon + 1))));
                if (name == "offset") {
                    if (const auto offset = ParseOffset(value))
                        offsetMs = *offset;
                    else
                        parsed.note(number, "offset tag [" + std::string(inside) + "] is no number of milliseconds; ignored",
                                    "offsetタグ [" + std::string(inside) + "] がミリ秒の数でないため無視しました");
                } else if (!parsed.tags.contains(name)) {
                    parsed.tags[name] = value;
                }
                tagLine = true;
                break;
            }
            malformed = true;
            break;
        }
        if (tagLine)
            continue;
        bool stamped = false;
        if (malformed || !ReadWords(line.substr(pos), read.words, stamped)) {
            parsed.note(number, "malformed time tag; line skipped", "時間タグの形が正しくないため読み飛ばしました");
            continue;
        }
        if (stamped)
            parsed.format = Format::EnhancedLrc;
        source.push_back(std::move(read));
    }

    // One line per time tag, placed by its time; word stamps move with the
    // tag when a line is repeated at a second time.
    struct Placed {
        long long ms;
        std::size_t source;
        long long shift;
    };
    std::vector<Placed> placed;
    long long previousFirst = -1;
    for (std::size_t s = 0; s < source.size(); ++s) {
        const SourceLine& line = source[s];
        const long long first = *std::min_element(line.starts.begin(), line.starts.end());
        if (first < previousFirst)
            parsed.note(line.number, "time earlier than the line before; lines sorted by time",
                        "前の行より早い時間のため、時間順に並べ替えました");
        previousFirst = std::max(previousFirst, first);
        for (const long long ms : line.starts)
            placed.push_back({ms, s, ms - line.starts.front()});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.ms < b.ms; });

    bool clamped = false;
    bool tooLate = false;
    const auto frames = [&](long long ms) {
        clamped = clamped || ms - offsetMs < 0;
        const long long wide = MillisecondsToFrames(ms - offsetMs);
        tooLate = tooLate || !Storable(wide);
        return static_cast<int>(std::min<long long>(wide, cd::kLastTrackTime));
    };
    int lastTooLate = -1;
    for (const Placed& place : placed) {
        const SourceLine& line = source[place.source];
        tooLate = false;
        std::vector<Syllable> syllables;
        for (const SourceLine::Word& word : line.words) {
            std::optional<int> time;
            if (word.ms)
                time = frames(*word.ms + place.shift);
            syllables.push_back({word.text, time});
        }
        const int start = frames(place.ms);
        if (tooLate) {
            if (line.number != lastTooLate)
                parsed.noteTooLate(line.number);
            lastTooLate = line.number;
            continue;
        }
        bool reordered = false;
        parsed.lines.push_back(LineFromSyllables(start, syllables, reordered));
        parsed.sourceLines.push_back(line.number);
        if (reordered)
            parsed.note(line.number, "word stamps out of order; later words moved up to the word before",
                        "単語の時間が前後しているため、前の単語の時間にそろえました");
    }
    if (clamped)
        parsed.note(0, "the offset moves times before the track's start; they start at 00:00.00",
                    "offsetで曲の始まりより前になった時間を 00:00.00 にしました");
    // An empty line last is where the line before it ends (as this program
    // writes it, and players read it), not a line.
    while (!parsed.lines.empty() && parsed.lines.back().text.empty() && parsed.lines.size() > 1) {
        parsed.lines.pop_back();
        parsed.sourceLines.pop_back();
    }
    if (parsed.lines.empty())
        parsed.fail(0, "no line with a time tag", "時間タグのある行がありません");
    return parsed;
}

} // namespace qorv::lyrics
