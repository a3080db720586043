#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qorv::test {

// A BIN/CUE image written for a test. Every audio sample frame encodes its own
// place in the BIN: left = frame index & 0xFFFF, right = frame index >> 16, so
// a recording shows any offset, gap or dropped frame.
struct ImageTrack {
    int sectors = 150;       // from INDEX 01 to the next track
    int pregapSectors = 0;   // sectors before INDEX 01 that belong to INDEX 00
    bool audio = true;       // false: a MODE1/2352 data track
};

struct ImageLayout {
    std::vector<ImageTrack> tracks;
    bool bigEndian = false;      // FILE ... MOTOROLA, samples stored big-endian
    int leadingSectors = 0;      // sectors before track 1's INDEX 01 (its INDEX 00)
};

// Writes `stem`.bin and `stem`.cue into `directory`; returns the cue's path.
std::string WriteDiscImage(const std::string& directory, const std::string& stem, const ImageLayout& layout);

// The same disc as a cdrdao .toc (audio tracks only, no pregaps) over a raw
// file in cdrdao's big-endian byte order; returns the .toc's path.
std::string WriteTocImage(const std::string& directory, const std::string& stem, const ImageLayout& layout);

// The sample frame index a decoded frame carries.
inline std::uint32_t FrameIndexOf(std::int16_t left, std::int16_t right)
{
    return static_cast<std::uint16_t>(left) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(right)) << 16);
}

// "MM:SS:FF" of a sector count, as a cue sheet writes it.
std::string CueTime(int sectors);

} // namespace qorv::test
