#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qorv::lyrics {

// Times of the lyrics formats. The data file keeps track times as MM:SS:FF
// (frames of 1/75 s); LRC and ASS count centiseconds. Conversions go to the
// nearest unit, so frames -> centiseconds -> frames gives the same frames.

constexpr int kFramesPerSecond = 75;

// A stored track time MM:SS:FF as frames; a value longer than 8 characters is
// used by its last 8 (03:01:15:40 counts as 01:15:40). Nothing when the text
// is no such time.
std::optional<int> ParseTrackTime(std::string_view text);
// Frames as MM:SS:FF (minutes keep at least two digits).
std::string FormatTrackTime(int frames);

int FramesToCentiseconds(int frames);
int CentisecondsToFrames(int centiseconds);
int MillisecondsToFrames(long long milliseconds); // negative times become 0

// An LRC time stamp's inside: mm:ss, mm:ss.x, mm:ss.xx, mm:ss.xxx or
// hh:mm:ss.xx, as milliseconds; nothing when it is none of them.
std::optional<long long> ParseLrcStamp(std::string_view text);
// Centiseconds as mm:ss.xx, the form every LRC player reads.
std::string FormatLrcStamp(int centiseconds);

// An ASS time h:mm:ss.cc as centiseconds, and back.
std::optional<int> ParseAssTime(std::string_view text);
std::string FormatAssTime(int centiseconds);

} // namespace qorv::lyrics
