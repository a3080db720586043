#include "lyrics/TrackLyrics.h"

#include "identity/DiscSections.h"
#include "lyrics/LyricsTimeline.h"
#include "profile/Profile.h"
#include "profile/Utf8.h"

#include <algorithm>

namespace qorv::lyrics {

namespace {

// A default no stored value can be: stored values never hold a control character.
constexpr std::string_view kMissing = "\x01";
// 150 frames, 2 seconds at 75 frames a second.
constexpr int kLastLineHoldFrames = 2 * 75;

} // namespace

std::size_t TrackLyrics::timedLineCount() const
{
    std::size_t count = 0;
    while (count < lines.size() && lines[count].start)
        ++count;
    return count;
}

// Unlike timedLineCount, this also finds a start behind a gap and character times on a line
// without a start.
bool TrackLyrics::hasTimes() const
{
    for (const LyricLine& line : lines)
        if (line.start || !line.charTimes.empty())
            return true;
    return false;
}

// Line n must have a start, which is read unchecked. A last timed line that starts at 750 with its
// last character at 900 ends at 900 + 150 = 1050.
int LineEnd(const TrackLyrics& lyrics, std::size_t n)
{
    if (n + 1 < lyrics.timedLineCount())
        return *lyrics.lines[n + 1].start;
    const LyricLine& line = lyrics.lines[n];
    return (line.charTimes.empty() ? *line.start : std::max(*line.start, line.charTimes.back())) + kLastLineHoldFrames;
}

std::string TrackSection(std::string_view discKey, int track)
{
    return TrackSectionOf(discKey, track);
}

// Stops after the character that crosses the limit, not before it, so a text that is too long
// still measures longer than kMostLineBytesKept.
std::string_view KeptPart(std::string_view text)
{
    std::size_t end = 0;
    while (end < text.size() && end <= kMostLineBytesKept)
        end += std::max<std::size_t>(1, utf8::SequenceLength(text, end));
    return text.substr(0, end);
}

std::vector<std::string_view> SplitCharacters(std::string_view text)
{
    std::vector<std::string_view> characters;
    for (std::size_t pos = 0; pos < text.size();) {
        // A length of 0 counts as one byte; otherwise the loop would never move on.
        const std::size_t length = std::max<std::size_t>(1, utf8::SequenceLength(text, pos));
        characters.push_back(text.substr(pos, length));
        pos += length;
    }
    return characters;
}

TrackLyrics ReadTrackLyrics(const std::string& dataFile, std::string_view discKey, int track)
{
    const std::string section = TrackSection(discKey, track);
    TrackLyrics lyrics;
    lyrics.title = ReadIniString(section, "Title", "", dataFile);
    lyrics.discTitle = ReadIniString(discKey, "Title", "", dataFile);
    for (const KeptTag& tag : kKeptLrcTags) {
        if (std::string value = ReadIniString(section, std::string(tag.key), "", dataFile); !value.empty())
            lyrics.tags.emplace(tag.name, std::move(value));
    }
    for (int n = 0;; ++n) {
        const std::string index = std::to_string(n);
        const std::string text = ReadIniString(section, "W" + index, kMissing, dataFile);
        const std::string start = ReadIniString(section, "T" + index, kMissing, dataFile);
        if (text == kMissing && start == kMissing)
            break;
        LyricLine line;
        line.text = text == kMissing ? std::string() : text;
        line.start = start == kMissing ? std::nullopt : StoredTimeFrames(start);
        // The byte count is a fallback and only an upper bound, since the loop ends at the first
        // character time that is missing or unreadable.
        const std::size_t characters = utf8::CodePointCount(line.text).value_or(line.text.size());
        for (std::size_t k = 0; k < characters; ++k) {
            const auto time = StoredTimeFrames(ReadIniString(section, "S" + index + "-" + std::to_string(k), "", dataFile));
            if (!time)
                break;
            line.charTimes.push_back(*time);
        }
        lyrics.lines.push_back(std::move(line));
    }
    return lyrics;
}

} // namespace qorv::lyrics
