#include "window/TickInterval.h"

namespace qorv {

std::optional<int> ParseTickInterval(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > kMaxTickIntervalMs)
            return std::nullopt;
    }
    if (value < 1)
        return std::nullopt;
    return static_cast<int>(value);
}

int TickIntervalFromText(std::string_view text)
{
    return ParseTickInterval(text).value_or(kDefaultTickIntervalMs);
}

} // namespace qorv
