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

constexpr int kLastLineTailCs = 200;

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
        int endCs = 0;
        if (n + 1 < count)
            endCs = FramesToCentiseconds(*lyrics.lines[n + 1].start);
        else
            endCs = (line.charTimes.empty() ? startCs : FramesToCentiseconds(line.charTimes.back())) + kLastLineTailCs;
        endCs = std::max(endCs, startCs);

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
    for (const Event& event : events) {
        const ReadLine read = ReadSyllables(event.text, event.startCs, event.endCs);
        if (read.tooLate) {
            parsed.noteTooLate(event.number);
            continue;
        }
        if (read.unclosed)
            parsed.note(event.number, "an override block '{' is never closed; its text is kept as it stands",
                        "「{」で始まる指定が閉じられていないため、その文字もそのまま歌詞にしました");
        bool reordered = false;
        parsed.lines.push_back(
            LineFromSyllables(static_cast<int>(CentisecondsToFrames(event.startCs)), read.syllables, reordered));
        parsed.sourceLines.push_back(event.number);
    }
    if (parsed.lines.empty())
        parsed.fail(0, "no Dialogue line in [Events]", "[Events] に Dialogue 行がありません");
    return parsed;
}

} // namespace qorv::lyrics
