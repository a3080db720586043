// The lyrics readers under arbitrary files: the encoding and format
// detection, LRC, Enhanced LRC, ASS and plain text, then the import plan and
// an export of what was read. Invariants:
//   - every time read is one the data file can hold (00:00:00 to 99:59:74),
//     and a line's character times never go back and never outnumber its
//     characters;
//   - every note names a line of the input (or 0, the file as a whole);
//   - every time the import would store is a track time as the clock reads
//     it, and every value it stores fits the data file's 255 bytes;
//   - what was read exports, and what the export reads back as holds the
//     same (a line's text may hold what reads back as a time tag, so the
//     lines themselves may differ).

#include "disc/CdFormat.h"
#include "lyrics/LyricsFile.h"
#include "lyrics/LyricsImport.h"
#include "profile/Utf8.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using namespace qorv;
using namespace qorv::lyrics;

void Require(bool holds, const char* invariant)
{
    if (!holds) {
        std::fprintf(stderr, "lyrics invariant broken: %s\n", invariant);
        std::abort();
    }
}

void CheckLines(const ParsedLyrics& parsed, std::size_t inputLines)
{
    for (const LyricLine& line : parsed.lines) {
        if (line.start)
            Require(*line.start >= 0 && *line.start <= cd::kLastTrackTime, "a start the data file holds");
        Require(line.charTimes.size() <= utf8::Characters(line.text).size(), "no more times than characters");
        for (std::size_t k = 0; k < line.charTimes.size(); ++k) {
            Require(line.charTimes[k] >= 0 && line.charTimes[k] <= cd::kLastTrackTime, "a time the data file holds");
            Require(k == 0 || line.charTimes[k] >= line.charTimes[k - 1], "character times in order");
        }
    }
    for (const Note& note : parsed.notes)
        Require(note.line >= 0 && static_cast<std::size_t>(note.line) <= inputLines, "a note names an input line");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const DecodedText decoded = DecodeLyricsFile(bytes);
    const ParsedLyrics parsed = ParseLyricsFile(bytes);
    if (parsed.error)
        return 0;
    std::size_t inputLines = 1;
    for (const char c : decoded.text)
        inputLines += c == '\n' || c == '\r';
    CheckLines(parsed, inputLines);

    const ImportPlan plan = PlanImport(parsed, TrackLyrics{}, "K", 1, true);
    for (const auto& [key, value] : plan.values) {
        Require(value.size() <= 255 * 3, "a value the data file can hold");
        const bool timeKey = key.size() > 1 && (key[0] == 'T' || key[0] == 'S') && key[1] >= '0' && key[1] <= '9';
        if (timeKey)
            Require(cd::ParseTrackTime(value).has_value(), "a stored time is a track time");
    }

    if (parsed.format != Format::Text) {
        TrackLyrics read;
        read.lines = parsed.lines;
        const std::string exported = ExportLyrics(read, parsed.format);
        const ParsedLyrics back = ParseLyricsFile(exported);
        std::size_t exportedLines = 1;
        for (const char c : exported)
            exportedLines += c == '\n';
        if (!back.error)
            CheckLines(back, exportedLines);
    }
    return 0;
}
