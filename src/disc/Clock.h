#pragma once

#include <cstdint>

namespace qorv {

// A monotonic time source in nanoseconds. NullOutput consumes audio by it, so
// tests can drive playback with a clock they advance by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t nowNanoseconds() const = 0;
};

} // namespace qorv
