#pragma once

#include <cstdint>
#include <string>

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

// "MM:SS:FF" of a count of sectors (a negative count reads as 0), as the
// device answers times and the lyrics data file stores them.
std::string FormatMsf(std::int32_t sectors);

} // namespace qorv::cd
