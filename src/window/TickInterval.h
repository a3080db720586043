#pragma once

#include <string_view>

namespace qorv {

inline constexpr int kDefaultTickIntervalMs = 100;
inline constexpr int kMaxTickIntervalMs = 60000;

// The tick period in milliseconds that a stored or typed text asks for: a
// whole decimal number from 1 to 60000, blanks around it allowed. Anything
// else (empty, a fraction, a sign, letters, 0, too large) gives 100 ms.
int TickIntervalFromText(std::string_view text);

} // namespace qorv
