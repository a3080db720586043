#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qorv::lyrics {

// Times of the lyrics formats. The data file keeps track times as MM:SS:FF
// (frames of 1/75 s; cd::ParseTrackTime and cd::FormatTrackTime); LRC and
// ASS count centiseconds. Conversions go to the nearest unit, so frames ->
// centiseconds -> frames gives the same frames.

constexpr int kFramesPerSecond = 75;

int FramesToCentiseconds(int frames);
// Wide, so that a time past the last one the data file holds
// (cd::kLastTrackTime) is seen as one; negative times become 0.
long long CentisecondsToFrames(long long centiseconds);
long long MillisecondsToFrames(long long milliseconds);
// A time the readers keep: not past 99:59:74.
bool Storable(long long frames);

// An LRC time stamp's inside: mm:ss, mm:ss.x, mm:ss.xx, mm:ss.xxx or
// hh:mm:ss.xx, as milliseconds; nothing when it is none of them.
std::optional<long long> ParseLrcStamp(std::string_view text);
// Centiseconds as mm:ss.xx, the form every LRC player reads.
std::string FormatLrcStamp(int centiseconds);

// An ASS time h:mm:ss.cc as centiseconds, and back.
std::optional<long long> ParseAssTime(std::string_view text);
std::string FormatAssTime(int centiseconds);

} // namespace qorv::lyrics
