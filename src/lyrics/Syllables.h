#pragma once

#include "lyrics/TrackLyrics.h"

#include <optional>
#include <string>
#include <vector>

namespace qorv::lyrics {

// A piece of a lyric line that turns red at once: a word of Enhanced LRC, a
// syllable of ASS karaoke.
struct Syllable {
    std::string text;
    std::optional<int> time; // frames; none for characters not timed yet
};

// The syllables of a line: consecutive characters with the same time make
// one; the characters without a time make one last, untimed syllable.
std::vector<Syllable> SyllablesOf(const LyricLine& line);

// A line from its start and its syllables, as the data file keeps it:
// - every character of a syllable gets the syllable's time;
// - blanks that open a syllable take the time of the syllable before them,
//   and are dropped when that one ends in a blank (blanks written on both
//   sides of a word stamp);
// - untimed text before the first timed syllable takes the line's start;
// - the line is trimmed of blanks at both ends (as the data file stores
//   values), together with the times of the blanks;
// - no more of it is read than can be stored (kMostLineBytesKept).
// A syllable earlier than the one before it is moved up to that one's time,
// since the characters turn red in order; `reordered` then says so.
LyricLine LineFromSyllables(int start, const std::vector<Syllable>& syllables, bool& reordered);

} // namespace qorv::lyrics
