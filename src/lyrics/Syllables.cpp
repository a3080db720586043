/*
 * Turns a lyric line with one time per character into pieces that share a time, and builds such a
 * line back from pieces. SyllablesOf groups neighbours of equal time. LineFromSyllables spreads
 * each piece's time over its characters in two parallel arrays, trims both by one index range, and
 * keeps the times only as an unbroken run from the first character.
 */
#include "lyrics/Syllables.h"

#include "profile/Utf8.h"

#include <algorithm>

namespace qorv::lyrics {

namespace {

bool IsBlank(std::string_view character)
{
    return character == " " || character == "\t";
}

} // namespace

std::vector<Syllable> SyllablesOf(const LyricLine& line)
{
    std::vector<Syllable> syllables;
    const std::vector<std::string_view> characters = SplitCharacters(line.text);
    for (std::size_t k = 0; k < characters.size(); ++k) {
        // Characters past the end of charTimes have no time and gather in one last piece: "abcd"
        // with times 10, 10, 20 gives "ab" at 10, "c" at 20 and "d" untimed.
        const std::optional<int> time =
            k < line.charTimes.size() ? std::optional<int>(line.charTimes[k]) : std::nullopt;
        if (syllables.empty() || syllables.back().time != time)
            syllables.push_back({std::string(), time});
        syllables.back().text += characters[k];
    }
    return syllables;
}

LyricLine LineFromSyllables(int start, const std::vector<Syllable>& syllables, bool& reordered)
{
    reordered = false;
    bool anyTimed = false;
    for (const Syllable& syllable : syllables)
        anyTimed = anyTimed || (syllable.time && !syllable.text.empty());

    // Views into the syllables' texts; once the line holds more than can be
    // stored, the rest is not read.
    std::vector<std::string_view> characters;
    std::vector<std::optional<int>> times;
    std::optional<int> previous;
    std::size_t bytesKept = 0;
    for (const Syllable& syllable : syllables) {
        if (bytesKept > kMostLineBytesKept)
            break;
        std::optional<int> time = syllable.time;
        // Left untimed, opening text would end the run of times at the first character and lose
        // all later ones.
        if (!time && anyTimed && !previous)
            time = start;
        if (time && previous && *time < *previous) {
            time = previous;
            reordered = true;
        }
        bool opening = true;
        const std::string_view text = syllable.text;
        for (std::size_t pos = 0; pos < text.size() && bytesKept <= kMostLineBytesKept;) {
            const std::string_view character = text.substr(pos, std::max<std::size_t>(1, utf8::SequenceLength(text, pos)));
            pos += character.size();
            opening = opening && IsBlank(character);
            // Blanks on both sides of a stamp ("spark <00:02.00> light") are
            // one blank of the text.
            if (opening && !characters.empty() && IsBlank(characters.back()))
                continue;
            // With "spark" at 75 and " light" at 150, the blank gets 75 and the l gets 150.
            times.push_back(opening && previous ? previous : time);
            characters.push_back(character);
            bytesKept += character.size();
        }
        // An empty piece adds no character, so its time does not hold back the pieces after it.
        if (time && !syllable.text.empty())
            previous = time;
    }

    std::size_t first = 0, last = characters.size();
    while (first < last && IsBlank(characters[first]))
        ++first;
    while (last > first && IsBlank(characters[last - 1]))
        --last;

    LyricLine line;
    line.start = start;
    // charTimes is matched to the text by index, so going on after an untimed character would put
    // later times on the wrong characters.
    bool timesEnded = false;
    for (std::size_t k = first; k < last; ++k) {
        line.text += characters[k];
        // Character times are a run from the first character on.
        timesEnded = timesEnded || !times[k];
        if (!timesEnded)
            line.charTimes.push_back(*times[k]);
    }
    return line;
}

} // namespace qorv::lyrics
