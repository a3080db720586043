#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorv::utf8 {

// Well-formed UTF-8: no overlong forms, no surrogates (U+D800-U+DFFF), nothing
// above U+10FFFF.

// Bytes of the well-formed sequence starting at text[pos] (1 to 4), or 0
// when the bytes there are malformed or cut short.
std::size_t SequenceLength(std::string_view text, std::size_t pos);

// The number of characters (code points) of a well-formed text; nothing when
// any part of it is malformed.
std::optional<std::size_t> CodePointCount(std::string_view text);

// The last `count` characters of a text; all of it when it is shorter, ""
// for a count of 0 or less. Counts lead bytes, so it never cuts a character.
std::string LastCharacters(std::string_view text, int count);

// The characters of a text, each as its own string; a malformed byte stands
// alone as one character.
std::vector<std::string> Characters(std::string_view text);

inline bool IsValid(std::string_view text)
{
    return CodePointCount(text).has_value();
}

} // namespace qorv::utf8
