#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qorv::cd {

// Red Book audio: 75 sectors (the "frames" of MM:SS:FF) a second, each of 588
// stereo 16-bit sample frames at 44.1 kHz, 2,352 bytes.
inline constexpr int kSectorsPerSecond = 75;
inline constexpr int kSampleFramesPerSector = 588;
inline constexpr int kChannels = 2;
inline constexpr int kSampleRate = 44100;
inline constexpr int kBytesPerSector = kSampleFramesPerSector * kChannels * 2;
// The platform's frame addresses count the 2-second lead-in: address = LSN + 150.
inline constexpr std::int32_t kLeadInSectors = 150;

// "MM:SS:FF" of a count of sectors (a negative count reads as 0; minutes
// keep at least two digits), as the device answers addresses.
std::string FormatMsf(std::int32_t sectors);

// Track times: what the device answers for a position within a track or a
// length, the lyrics data file stores, and the lyrics clock compares as
// text. Exactly "MM:SS:FF", two digits each, seconds below 60 and frames
// (sectors) below 75, so the longest time, and the longest disc, is
// 99:59:74.
inline constexpr int kLastTrackTime = (99 * 60 + 59) * kSectorsPerSecond + 74;
// The sectors of a track time; nothing for any other text.
std::optional<int> ParseTrackTime(std::string_view text);
// The track time of a count of sectors, held to 00:00:00 ... 99:59:74.
std::string FormatTrackTime(std::int64_t sectors);

} // namespace qorv::cd
