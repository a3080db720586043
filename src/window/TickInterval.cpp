/*
 * Trims blanks, then builds the number digit by digit, falling back to the default at the first
 * character that is not a digit.
 */
#include "window/TickInterval.h"

namespace qorv {

int TickIntervalFromText(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return kDefaultTickIntervalMs;
    long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return kDefaultTickIntervalMs;
        value = value * 10 + (c - '0');
        // Checking after each digit keeps value from overflowing, however long the text is.
        if (value > kMaxTickIntervalMs)
            return kDefaultTickIntervalMs;
    }
    return value >= 1 ? static_cast<int>(value) : kDefaultTickIntervalMs;
}

} // namespace qorv
