#pragma once

// A drive for the window benchmarks that answers the three status queries
// from memory and every other command with success and an empty answer: no
// disc I/O, and unlike the tests' fake it keeps no record of the commands, so
// a long run does not grow.

#include "disc/MciDevice.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace qorv::bench {

class MemoryDrive final : public MciDevice {
public:
    MemoryDrive(std::string position, std::string length, std::string tracks = "10")
        : position(std::move(position)), length(std::move(length)), tracks(std::move(tracks))
    {
    }

    std::string position; // "status cdaudio position", which a benchmark may move
    std::string length;   // "status cdaudio length"
    std::string tracks;   // "status cdaudio number of tracks"

    std::uint32_t sendString(std::string_view command, char* answer, unsigned answerLength) override
    {
        std::string_view text;
        if (command == "status cdaudio position")
            text = position;
        else if (command == "status cdaudio length")
            text = length;
        else if (command == "status cdaudio number of tracks")
            text = tracks;
        const std::size_t size = std::min<std::size_t>(text.size(), answerLength - 1);
        std::memcpy(answer, text.data(), size);
        answer[size] = '\0';
        return 0;
    }
};

} // namespace qorv::bench
