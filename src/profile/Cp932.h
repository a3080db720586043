#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qorv::cp932 {

// Code page 932 (Microsoft's Shift_JIS) as the profile files use it, through
// glibc's iconv tables. All UTF-8 texts.

// Bytes taken by the character starting at text[pos]: 2 for a lead byte
// (0x81-0x9F, 0xE0-0xFC) followed by a trail byte (0x40-0x7E, 0x80-0xFC),
// else 1. A trail byte 0x5C or 0x5D is thus never taken for '\' or ']'.
std::size_t CharLength(std::string_view text, std::size_t pos);

// The longest prefix of at most maxBytes bytes that ends on a character
// boundary.
std::size_t CutOnCharBoundary(std::string_view text, std::size_t maxBytes);

// CP932 bytes to UTF-8. A byte sequence that is no character (a lead byte
// cut short, an unassigned pair, a stray trail byte) becomes U+FFFD, one per
// character as CharLength splits them.
std::string Decode(std::string_view bytes);

// UTF-8 to CP932, one code point at a time: a character CP932 cannot hold,
// and every byte of malformed UTF-8, becomes '?'.
std::string Encode(std::string_view utf8);

} // namespace qorv::cp932
