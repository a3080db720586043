#include "lyrics/AssFormat.h"

#include "disc/CdFormat.h"
#include "lyrics/LyricsTime.h"
#include "lyrics/Syllables.h"
#include "lyrics/TextPieces.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace qorv::lyrics {

namespace {

// ASS colours are &HAABBGGRR: red &H000000FF, black &H00000000. The outline
// is white so black characters stay readable over video.
constexpr const char* kHeader =
    "[Script Info]\n"
    "; Karaoke lyrics written by qorv\n"
    "ScriptType: v4.00+\n"
    "WrapStyle: 0\n"
    "ScaledBorderAndShadow: yes\n"
    "PlayResX: 1280\n"
    "PlayResY: 720\n"
    "YCbCr Matrix: None\n";
// Values are matched to the Format columns by position. The ten [Events] columns must keep the
// order in which WriteAss fills a Dialogue, with Text last because it may hold commas.
constexpr const char* kStyles =
    "\n[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
    "MarginR, MarginV, Encoding\n"
    "Style: Default,Noto Sans CJK JP,64,&H000000FF,&H00000000,&H00FFFFFF,&H00000000,0,0,0,0,100,100,0,0,1,2,0,2,"
    "40,40,40,1\n"
    "\n[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

// Braces would open override blocks: the full-width forms show the same.
std::string AssText(const std::string& text)
{
    // Working byte by byte is fine for UTF-8, since no byte of a multi-byte character equals an
    // ASCII brace. ParseAss does not turn the full-width forms back.
    std::string out;
    for (const char c : text) {
        if (c == '{')
            out += "\xEF\xBD\x9B"; // ｛
        else if (c == '}')
            out += "\xEF\xBD\x9D"; // ｝
        else
            out += c;
    }
    return out;
}

// Returns an owned string because callers pass temporaries from substr, and a view into one would
// dangle once the statement ends.
std::string Trim(std::string_view text)
{
    return std::string(TrimSpace(text));
}

// The syllables of a Dialogue's text, times in centiseconds from `startCs`.
// A syllable due only when the line ends (at `endCs` or later) never shows
// red: its characters have no time. An override block that is never closed
// is the line's text, as renderers show it.
struct ReadLine {
    std::vector<Syllable> syllables;
    bool tooLate = false;  // a time past the last one the data file holds
    bool unclosed = false; // a '{' without its '}'
};

ReadLine ReadSyllables(std::string_view text, long long startCs, std::optional<long long> endCs)
{
    ReadLine read;
    std::vector<Syllable>& syllables = read.syllables;
    syllables.push_back({std::string(), std::nullopt});
    read.tooLate = !Storable(CentisecondsToFrames(startCs));
    long long runningCs = startCs;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        const std::size_t close = c == '{' ? text.find('}', pos) : std::string_view::npos;
        if (c == '{' && close == std::string_view::npos)
            read.unclosed = true;
        if (c == '{' && close != std::string_view::npos) {
            const std::string_view block = text.substr(pos + 1, close - pos - 1);
            for (std::size_t tag = block.find('\\'); tag != std::string_view::npos; tag = block.find('\\', tag + 1)) {
                std::size_t at = tag + 1;
                if (at >= block.size() || (block[at] != 'k' && block[at] != 'K'))
                    continue;
                ++at;
                if (at < block.size() && (block[at] == 'f' || block[at] == 'o'))
                    ++at;
                std::size_t digitsEnd = at;
                while (digitsEnd < block.size() && std::isdigit(static_cast<unsigned char>(block[digitsEnd])))
                    ++digitsEnd;
                if (digitsEnd == at)
                    continue;
                const long long frames = CentisecondsToFrames(runningCs);
                std::optional<int> time;
                if (!endCs || runningCs < *endCs) {
                    read.tooLate = read.tooLate || !Storable(frames);
                    time = static_cast<int>(std::min<long long>(frames, cd::kLastTrackTime));
                }
                syllables.push_back({std::string(), time});
                runningCs += std::stoi(std::string(block.substr(at, std::min<std::size_t>(digitsEnd - at, 7))));
            }
            pos = close + 1;
            continue;
        }
        if (c == '\\' && pos + 1 < text.size() && (text[pos + 1] == 'N' || text[pos + 1] == 'n' || text[pos + 1] == 'h')) {
            syllables.back().text += ' ';
            pos += 2;
            continue;
        }
        syllables.back().text += c;
        ++pos;
    }
    return read;
}

// Furigana markup in a karaoke syllable, as Aegisub writes it: "漢字|かんじ"
// is the text 漢字 read かんじ, and a syllable "#|じ" goes on with the
// reading of the one before and adds no text. The syllables keep the text
// before the bar; what each reading covers comes back.
struct SyllableReading {
    std::size_t syllable; // index into the syllables
    std::size_t last;     // the last syllable whose reading it holds
    std::size_t skip;     // characters of the syllable before the ones read (blanks)
    std::size_t count;    // characters read
    std::string text;
};

std::vector<SyllableReading> TakeApartFurigana(std::vector<Syllable>& syllables)
{
    std::vector<SyllableReading> readings;
    // Syllable 0 is the text before the first \k: no karaoke, no markup.
    for (std::size_t s = 1; s < syllables.size(); ++s) {
        std::string& text = syllables[s].text;
        const std::size_t bar = text.find('|');
        if (bar == std::string::npos)
            continue;
        const std::string base = text.substr(0, bar);
        const std::string rest = text.substr(bar + 1);
        const std::size_t lead = base.find_first_not_of(" \t");
        const std::size_t blank = rest.find_first_of(" \t");
        const std::string reading = rest.substr(0, blank);
        const std::string tail = blank == std::string::npos ? std::string() : rest.substr(blank);
        if (lead == std::string::npos || reading.empty() || base.find_last_not_of(" \t") + 1 != base.size())
            continue; // "a | b", "x|": a bar of the text itself
        if (base.substr(lead) == "#") {
            if (readings.empty() || readings.back().last + 1 != s)
                continue;
            readings.back().text += reading;
            readings.back().last = s;
            text = base.substr(0, lead) + tail;
            continue;
        }
        readings.push_back({s, s, SplitCharacters(base.substr(0, lead)).size(),
                            SplitCharacters(base.substr(lead)).size(), reading});
        text = base + tail;
    }
    return readings;
}

} // namespace

std::string WriteAss(const TrackLyrics& lyrics)
{
    std::string out = kHeader;
    if (!lyrics.title.empty())
        out.insert(out.find("ScriptType"), "Title: " + lyrics.title + "\n");
    out += kStyles;
    const std::size_t count = lyrics.timedLineCount();
    for (std::size_t n = 0; n < count; ++n) {
        const LyricLine& line = lyrics.lines[n];
        const int startCs = FramesToCentiseconds(*line.start);
        const std::vector<Syllable> syllables = SyllablesOf(line);
        const int endCs = std::max(FramesToCentiseconds(LineEnd(lyrics, n)), startCs);

        std::string text;
        if (line.charTimes.empty()) {
            // Black to the end, as the window shows a line without character times.
            text = "{\\k" + std::to_string(endCs - startCs) + "}{\\k0}" + AssText(line.text);
        } else {
            // Boundaries in centiseconds, never going back: each syllable runs
            // from its own to the next one's.
            std::vector<int> bounds{startCs};
            for (const Syllable& syllable : syllables)
                bounds.push_back(std::clamp(syllable.time ? FramesToCentiseconds(*syllable.time) : endCs, bounds.back(),
                                            std::max(endCs, bounds.back())));
            bounds.push_back(std::max(endCs, bounds.back()));
            text = "{\\k" + std::to_string(bounds[1] - bounds[0]) + "}";
            for (std::size_t s = 0; s < syllables.size(); ++s)
                text += "{\\k" + std::to_string(bounds[s + 2] - bounds[s + 1]) + "}" + AssText(syllables[s].text);
        }
        out += "Dialogue: 0," + FormatAssTime(startCs) + "," + FormatAssTime(endCs) + ",Default,,0,0,0,," + text + "\n";
    }
    return out;
}

ParsedLyrics ParseAss(const std::vector<std::string>& lines)
{
    ParsedLyrics parsed;
    parsed.format = Format::Ass;
    bool inEvents = false;
    std::vector<std::string> fields{"layer", "start", "end", "style", "name", "marginl", "marginr", "marginv",
                                    "effect", "text"};
    struct Event {
        long long startCs;
        std::optional<long long> endCs;
        int number;
        std::string text;
        std::vector<Syllable> syllables {};
        std::vector<SyllableReading> readings {};
        bool karaoke() const { return syllables.size() > 1; }
    };
    std::vector<Event> events;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        const std::string line = Trim(lines[i]);
        if (line.starts_with('[')) {
            inEvents = Lower(line) == "[events]";
            continue;
        }
        if (!inEvents)
            continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string kind = Lower(Trim(line.substr(0, colon)));
        const std::string rest = line.substr(colon + 1);
        if (kind == "format") {
            fields.clear();
            std::size_t start = 0;
            for (;;) {
                const std::size_t comma = rest.find(',', start);
                fields.push_back(Lower(Trim(rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start))));
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
            continue;
        }
        if (kind != "dialogue")
            continue;
        // The text is the last field and may hold commas itself.
        std::vector<std::string> values;
        std::size_t start = 0;
        while (values.size() + 1 < fields.size()) {
            const std::size_t comma = rest.find(',', start);
            if (comma == std::string::npos)
                break;
            values.push_back(Trim(rest.substr(start, comma - start)));
            start = comma + 1;
        }
        const auto startField = std::find(fields.begin(), fields.end(), "start");
        const std::size_t startIndex = static_cast<std::size_t>(startField - fields.begin());
        std::optional<long long> startCs;
        if (values.size() + 1 == fields.size() && startIndex < values.size())
            startCs = ParseAssTime(values[startIndex]);
        if (!startCs || fields.back() != "text") {
            parsed.note(number, "malformed Dialogue line; skipped", "Dialogue 行の形が正しくないため読み飛ばしました");
            continue;
        }
        const auto endField = std::find(fields.begin(), fields.end(), "end");
        const std::size_t endIndex = static_cast<std::size_t>(endField - fields.begin());
        const std::optional<long long> endCs = endIndex < values.size() ? ParseAssTime(values[endIndex]) : std::nullopt;
        events.push_back({*startCs, endCs, number, rest.substr(start)});
    }
    for (std::size_t e = 1; e < events.size(); ++e)
        if (events[e].startCs < events[e - 1].startCs) {
            parsed.note(events[e].number, "Start earlier than the line before; lines sorted by time",
                        "前の行より早い Start のため、時間順に並べ替えました");
            break;
        }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.startCs < b.startCs; });

    // Events of the same start and end are one line drawn twice, on two
    // layers (an outline under its fill, a second script over the first):
    // the karaoke one is kept, else the first.
    std::vector<Event> kept;
    int copies = 0, firstCopy = 0;
    for (Event& event : events) {
        ReadLine read = ReadSyllables(event.text, event.startCs, event.endCs);
        if (read.tooLate) {
            parsed.noteTooLate(event.number);
            continue;
        }
        if (read.unclosed)
            parsed.note(event.number, "an override block '{' is never closed; its text is kept as it stands",
                        "「{」で始まる指定が閉じられていないため、その文字もそのまま歌詞にしました");
        event.syllables = std::move(read.syllables);
        event.readings = TakeApartFurigana(event.syllables);
        auto same = std::find_if(kept.rbegin(), kept.rend(), [&](const Event& k) {
            return k.startCs == event.startCs && k.endCs == event.endCs;
        });
        if (same == kept.rend()) {
            kept.push_back(std::move(event));
            continue;
        }
        const bool replaces = !same->karaoke() && event.karaoke();
        if (copies++ == 0)
            firstCopy = replaces ? same->number : event.number;
        if (replaces)
            *same = std::move(event);
    }
    if (copies > 0)
        parsed.note(firstCopy, "lines with the same Start and End as another (another layer's copy) read once",
                    "ほかの行と Start も End も同じ行（別のレイヤーの重ね）は一度だけ読みました");

    // The window shows one line at a time, each until the next one starts:
    // a line that an event of its own time overlaps (read ahead on another
    // layer) waits for the line before it to end, up to its own first
    // timed character, so neither loses a character.
    // (Every start kept is a time the data file holds; an end past the last
    // one counts as the last.)
    const auto frames = [](long long cs) {
        return static_cast<int>(std::min<long long>(CentisecondsToFrames(cs), cd::kLastTrackTime));
    };
    int shownUntil = 0, previousStart = 0;
    bool cut = false;
    for (const Event& event : kept) {
        int start = frames(event.startCs);
        if (!parsed.lines.empty() && shownUntil > start) {
            int latest = event.endCs ? frames(*event.endCs) : shownUntil;
            for (const Syllable& syllable : event.syllables) {
                if (syllable.time && !syllable.text.empty())
                    latest = std::min(latest, *syllable.time);
            }
            start = std::max(start, std::min(shownUntil, latest));
        }
        start = std::max(start, previousStart);
        if (!parsed.lines.empty() && !parsed.lines.back().charTimes.empty() && parsed.lines.back().charTimes.back() >= start
            && start > *parsed.lines.back().start && !cut) {
            cut = true;
            parsed.note(event.number, "starts while the line before is still sung; the window cuts that line short",
                        "前の行がまだ歌われているうちに始まるため、前の行は途中で次の行に替わります");
        }
        bool reordered = false;
        parsed.lines.push_back(LineFromSyllables(start, event.syllables, reordered));
        parsed.sourceLines.push_back(event.number);
        previousStart = start;
        shownUntil = std::max(shownUntil, event.endCs ? frames(*event.endCs) : start);

        // Where each reading stands in the line's text, blanks trimmed.
        std::size_t leading = 0, before = 0;
        std::vector<std::size_t> firstCharacter;
        bool text = false;
        for (const Syllable& syllable : event.syllables) {
            firstCharacter.push_back(before);
            for (const std::string_view character : SplitCharacters(syllable.text)) {
                text = text || (character != " " && character != "\t");
                leading += text ? 0 : 1;
                ++before;
            }
        }
        for (const SyllableReading& reading : event.readings)
            parsed.readings.push_back({parsed.lines.size() - 1, firstCharacter[reading.syllable] + reading.skip - leading,
                                       reading.count, reading.text});
    }
    if (!parsed.readings.empty())
        parsed.note(parsed.sourceLines[parsed.readings.front().line],
                    "furigana (漢字|かんじ) taken apart: the line keeps the text before each bar; the readings are not stored",
                    "ふりがな（漢字|かんじ）を分け、行には | の前の文字だけを入れました（読みは保存されません）");
    if (parsed.lines.empty())
        parsed.fail(0, "no Dialogue line in [Events]", "[Events] に Dialogue 行がありません");
    return parsed;
}

} // namespace qorv::lyrics
