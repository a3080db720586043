#pragma once

#include <string>
#include <string_view>

namespace qorv::utf16 {

// UTF-16 files are edited as 8-bit text: their code units are turned into
// UTF-8, a lone surrogate into its own 3-byte form (as WTF-8 does), and back
// again on save, so that every code unit of the file survives a round trip.
// A trailing odd byte is carried through unchanged by the caller.

std::string ToUtf8(std::string_view bytes, bool bigEndian);
std::string FromUtf8(std::string_view utf8, bool bigEndian);

} // namespace qorv::utf16
