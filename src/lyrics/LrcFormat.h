#pragma once

#include "lyrics/ParsedLyrics.h"
#include "lyrics/TrackLyrics.h"

#include <string>
#include <string_view>
#include <vector>

namespace qorv::lyrics {

// LRC, plain or Enhanced, as music players read it: the ti tag from the
// track's title, the kept tags (ar, al, au, by, length; al from the disc's
// title when it has one), then one [mm:ss.xx] line per timed line, and an
// empty line at the last one's end (LineEnd). Enhanced adds a <mm:ss.xx>
// stamp before each run of characters with the same time, and one at the
// line's end.
std::string WriteLrc(const TrackLyrics& lyrics, bool enhanced);

// Reads LRC lines (plain or Enhanced, which it tells by the word stamps:
// <mm:ss.xx>, or [mm:ss.xx] after the line's text has begun).
// Applies [offset:+ms] (positive: earlier), makes one line per time tag of a
// line, sorts lines by time; reports and skips lines with malformed tags. An
// empty line last is the end of the one before, not a line.
ParsedLyrics ParseLrc(const std::vector<std::string>& lines);

// True for a line that opens with an LRC time tag or ID tag.
bool LooksLikeLrcLine(std::string_view line);

} // namespace qorv::lyrics
