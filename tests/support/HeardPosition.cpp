/*
 * Compares the positions a device reported with what was heard at those moments. A time picks a
 * recorded frame, its two samples give the disc frame, and the distance to the reported sector
 * becomes milliseconds.
 */
#include "support/HeardPosition.h"

#include "support/DiscImage.h"

#include <cmath>

namespace qorv::test {

std::uint32_t HeardFrameAt(const PulseNullSink::Recording& recording, double seconds)
{
    const auto frames = static_cast<std::int64_t>(recording.samples.size() / 2);
    const auto k = static_cast<std::int64_t>(std::llround((seconds - recording.frameZeroSeconds) * 44100.0));
    if (k < 0 || k >= frames)
        return 0;
    return FrameIndexOf(recording.samples[static_cast<std::size_t>(k) * 2],
        recording.samples[static_cast<std::size_t>(k) * 2 + 1]);
}

std::vector<double> PositionErrorsMs(const PulseNullSink::Recording& recording, const std::vector<PositionSample>& samples)
{
    std::vector<double> errors;
    for (const PositionSample& sample : samples) {
        const std::uint32_t heard = HeardFrameAt(recording, sample.seconds);
        if (heard == 0)
            continue; // silence: before the start or after the end
        // Sector 10 has its middle at frame 6174; if frame 5733 was heard, the error is 441
        // frames, or +10 ms.
        const double reported = sample.lsn * 588.0 + 294.0;
        errors.push_back((reported - heard) * 1000.0 / 44100.0);
    }
    return errors;
}

} // namespace qorv::test
