/*
 * Reads the monotonic steady clock, so wall-clock changes never move the time backwards.
 */
#include "disc/SteadyClock.h"

#include <chrono>

namespace qorv {

std::int64_t SteadyClock::nowNanoseconds() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace qorv
