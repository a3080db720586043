#pragma once

#include <optional>
#include <string_view>

namespace qorv {

inline constexpr int kDefaultTickIntervalMs = 100;
inline constexpr int kMaxTickIntervalMs = 60000;

// The tick period in milliseconds that a stored or typed text asks for: a
// whole decimal number from 1 to 60000, blanks around it allowed. Anything
// else (empty, a fraction, a sign, letters, 0, too large) gives nothing.
std::optional<int> ParseTickInterval(std::string_view text);

// ParseTickInterval, or 100 ms when the text gives nothing.
int TickIntervalFromText(std::string_view text);

} // namespace qorv
