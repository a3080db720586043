#pragma once

#include "support/PulseNullSink.h"

#include <cstdint>
#include <vector>

namespace qorv::test {

// A position the device reported, and when (steady-clock seconds).
struct PositionSample {
    double seconds;
    std::int32_t lsn;
};

// The disc frame the sink was playing at steady-clock time `seconds`, by the
// frame index the recorded audio carries; 0 for silence or outside the
// recording.
std::uint32_t HeardFrameAt(const PulseNullSink::Recording& recording, double seconds);

// For each sample taken while the recording shows disc audio playing: the
// reported sector's middle minus the frame the sink was playing at that
// moment, in milliseconds (positive: the device reports ahead of the sound).
// Recorded frames must encode their disc frame index (see DiscImage.h).
std::vector<double> PositionErrorsMs(const PulseNullSink::Recording& recording, const std::vector<PositionSample>& samples);

} // namespace qorv::test
