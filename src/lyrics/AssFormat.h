#pragma once

#include "lyrics/ParsedLyrics.h"
#include "lyrics/TrackLyrics.h"

#include <string>
#include <vector>

namespace qorv::lyrics {

// An ASS karaoke script as Aegisub writes one: a Japanese font, the
// secondary colour black and the primary red (a syllable turns from the
// secondary to the primary colour at its start, as the window turns black
// characters red). One Dialogue per timed line, from its start to the next
// line's start (the last: its last character plus 2 s); a lead-in {\k}
// without text up to the first character, then {\k<cs>} per run of
// characters with the same time. Characters without a time start at the
// line's end, so they stay black. Durations are differences of rounded
// boundaries, so a long line does not drift.
std::string WriteAss(const TrackLyrics& lyrics);

// Reads the [Events] of an ASS or SSA script: each Dialogue becomes a line
// at its Start, each \k, \K, \kf or \ko syllable turns red at its start
// (a syllable that starts only at the line's End never does). Dialogues of
// the same Start and End, on any layers, are one line (the karaoke one is
// kept); a line that starts before the one before has ended starts when
// that one ends, at the latest at its first timed syllable. Furigana markup
// (漢字|かんじ, #|continued) leaves the text before the bar in the line and
// the reading in `readings`.
ParsedLyrics ParseAss(const std::vector<std::string>& lines);

} // namespace qorv::lyrics
