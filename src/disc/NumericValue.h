#pragma once

#include <cstdint>
#include <string_view>

namespace qorv {

// The number formed by the leading decimal digits of `text` after any leading
// blanks (spaces and tabs): "02" gives 2, "12" followed by NULs gives 12, and a
// text that starts with no digit (empty, NUL, a letter, a sign) gives 0.
// Values too large for 64 bits saturate instead of wrapping.
std::int64_t NumericValue(std::string_view text);

} // namespace qorv
