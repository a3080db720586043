#pragma once

#include "disc/Clock.h"

#include <chrono>

namespace qorv::test {

// A clock that moves only when the test says so.
class ManualClock final : public Clock {
public:
    std::int64_t nowNanoseconds() const override { return now_; }
    void advance(std::chrono::nanoseconds by) { now_ += by.count(); }

private:
    std::int64_t now_ = 1'000'000'000;
};

} // namespace qorv::test
