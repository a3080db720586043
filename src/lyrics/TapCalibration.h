#pragma once

#include <optional>
#include <vector>

namespace qorv {

// How late the user taps: each tap (a track time in frames) against the
// nearest stored character time of the track, within one second.
class TapCalibration {
public:
    explicit TapCalibration(std::vector<int> storedFrames);

    // Counts the tap when a stored time lies within one second of it.
    bool addTap(int frames);
    int taps() const { return static_cast<int>(differencesMs_.size()); }

    // The median of tap minus stored time, in milliseconds (positive: late).
    std::optional<int> medianMs() const;
    // Half the spread of the middle half of the differences (interquartile
    // range / 2), in milliseconds: how steady the taps are.
    std::optional<int> spreadMs() const;

private:
    std::vector<int> stored_;
    std::vector<int> differencesMs_;
};

} // namespace qorv
