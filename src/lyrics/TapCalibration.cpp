/*
 * Measures tapping delay by matching each tap to its nearest stored time and collecting the signed
 * differences in milliseconds. The stored times are sorted once at construction, which the binary
 * search in addTap relies on. The two statistics sort a copy of the differences and read quantiles
 * from it, giving nothing until a tap has counted.
 */
#include "lyrics/TapCalibration.h"

#include "disc/CdFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qorv {

namespace {

int FramesToMs(int frames)
{
    return static_cast<int>(std::lround(frames * 1000.0 / cd::kSectorsPerSecond));
}

// The value at fraction `q` (0 to 1) of sorted `values`, between neighbours.
double Quantile(const std::vector<int>& sorted, double q)
{
    // Needs at least one value, since size() - 1 would wrap on an empty list. For 10, 20, 30, 40
    // and q = 0.25, `at` is 0.75 and the result 17.5.
    const double at = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(at));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (at - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

} // namespace

TapCalibration::TapCalibration(std::vector<int> storedFrames)
    : stored_(std::move(storedFrames))
{
    std::sort(stored_.begin(), stored_.end());
}

bool TapCalibration::addTap(int frames)
{
    const auto next = std::lower_bound(stored_.begin(), stored_.end(), frames);
    std::optional<int> nearest;
    if (next != stored_.end())
        nearest = *next;
    // On a tie the later time wins: a tap at 105 between 100 and 110 counts as 5 frames early.
    if (next != stored_.begin() && (!nearest || frames - *(next - 1) < *nearest - frames))
        nearest = *(next - 1);
    if (!nearest || std::abs(frames - *nearest) > cd::kSectorsPerSecond)
        return false;
    differencesMs_.push_back(FramesToMs(frames - *nearest));
    return true;
}

std::optional<int> TapCalibration::medianMs() const
{
    if (differencesMs_.empty())
        return std::nullopt;
    std::vector<int> sorted = differencesMs_;
    std::sort(sorted.begin(), sorted.end());
    return static_cast<int>(std::lround(Quantile(sorted, 0.5)));
}

std::optional<int> TapCalibration::spreadMs() const
{
    if (differencesMs_.empty())
        return std::nullopt;
    std::vector<int> sorted = differencesMs_;
    std::sort(sorted.begin(), sorted.end());
    return static_cast<int>(std::lround((Quantile(sorted, 0.75) - Quantile(sorted, 0.25)) / 2.0));
}

} // namespace qorv
