#pragma once

#include "disc/CdFormat.h"
#include "disc/Disc.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace qorv::test {

// One track of a sine tone, the same on both channels, for measuring what
// the sound path does to durations and pitches. `on` says, for a time in
// seconds from the disc's start, whether the tone sounds (always, by default).
class ToneDisc final : public Disc {
public:
    ToneDisc(double hertz, int sectors, std::function<bool(double seconds)> on = {})
        : hertz_(hertz)
        , on_(std::move(on))
    {
        toc_.tracks = {{1, 0, true}};
        toc_.leadoutLsn = sectors;
    }
    const DiscToc& toc() const override { return toc_; }
    bool readSectors(std::int32_t lsn, int count, std::int16_t* samples) override
    {
        const std::int64_t first = static_cast<std::int64_t>(lsn) * cd::kSampleFramesPerSector;
        for (std::int64_t i = 0; i < static_cast<std::int64_t>(count) * cd::kSampleFramesPerSector; ++i) {
            const double t = static_cast<double>(first + i) / cd::kSampleRate;
            const bool sounds = !on_ || on_(t);
            const auto v = sounds ? static_cast<std::int16_t>(std::lround(12000.0 * std::sin(2 * std::numbers::pi * hertz_ * t))) : 0;
            samples[2 * i] = v;
            samples[2 * i + 1] = v;
        }
        return true;
    }
    bool present() override { return true; }

private:
    double hertz_;
    std::function<bool(double)> on_;
    DiscToc toc_;
};

// The frequency of the tone in frames [from, to) of an interleaved stereo
// recording, from its upward zero crossings, interpolated between samples.
inline double ToneFrequency(const std::vector<std::int16_t>& stereo, std::size_t from, std::size_t to)
{
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        const double a = stereo[2 * (i - 1)], b = stereo[2 * i];
        if (a < 0 && b >= 0) {
            const double at = static_cast<double>(i - 1) + a / (a - b);
            if (first < 0)
                first = at;
            else
                ++crossings;
            last = at;
        }
    }
    return crossings > 0 ? crossings * cd::kSampleRate / (last - first) : 0.0;
}

} // namespace qorv::test
