#pragma once

#include "disc/Clock.h"

namespace qorv {

// The system's monotonic clock.
class SteadyClock final : public Clock {
public:
    std::int64_t nowNanoseconds() const override;
};

} // namespace qorv
