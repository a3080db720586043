/*
 * Splits, counts and checks UTF-8 text. SequenceLength holds the strict rules; CodePointCount
 * gives up at the first sequence it refuses, while Characters steps over such a byte and goes on.
 * LastCharacters does not validate and looks only at the lead and continuation bit patterns.
 */
#include "profile/Utf8.h"

#include <algorithm>

namespace qorv::utf8 {

std::size_t SequenceLength(std::string_view text, std::size_t pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(pos);
    std::size_t length = 0;
    unsigned minimum = 0;
    unsigned codePoint = 0;
    if (c < 0x80)
        return 1;
    // C0 and C1 are left out because they could only start overlong forms of ASCII; F5 and above
    // would pass U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2; minimum = 0x80; codePoint = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3; minimum = 0x800; codePoint = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4; minimum = 0x10000; codePoint = c & 0x07u;
    } else {
        return 0;
    }
    if (pos + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0u) != 0x80u)
            return 0;
        codePoint = (codePoint << 6) | (byte(pos + i) & 0x3Fu);
    }
    // The lead byte alone does not settle this: E0 80 AF decodes to 0x2F, below the minimum 0x800,
    // and ED A0 80 to the surrogate 0xD800.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

std::optional<std::size_t> CodePointCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) {
        const std::size_t length = SequenceLength(text, pos);
        if (length == 0)
            return std::nullopt;
        pos += length;
    }
    return count;
}

std::string LastCharacters(std::string_view text, int count)
{
    if (count <= 0)
        return {};
    // Walk back over `count` lead bytes; continuation bytes are 10xxxxxx.
    std::size_t start = text.size();
    // For "aé" (61 C3 A9) and a count of 1, start goes from 3 past A9 to C3 at index 1.
    for (int taken = 0; taken < count && start > 0; ++taken) {
        do
            --start;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80);
    }
    return std::string(text.substr(start));
}

std::vector<std::string> Characters(std::string_view text)
{
    std::vector<std::string> characters;
    for (std::size_t pos = 0; pos < text.size();) {
        // Raising 0 to 1 keeps the loop moving past a malformed byte.
        const std::size_t length = std::max<std::size_t>(1, SequenceLength(text, pos));
        characters.emplace_back(text.substr(pos, length));
        pos += length;
    }
    return characters;
}

} // namespace qorv::utf8
