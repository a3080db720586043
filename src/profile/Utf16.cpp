/*
 * Converts text between UTF-16 code units of either byte order and UTF-8. ToUtf8 joins surrogate
 * pairs into one code point and passes a lone surrogate on as it is; FromUtf8 splits and passes
 * them the same way, so the units come back unchanged. Bytes that do not form a sequence become
 * '?' on the way to UTF-16.
 */
#include "profile/Utf16.h"

#include <cstdint>

namespace qorv::utf16 {
namespace {

// Does not refuse surrogates: 0xD800 takes the three-byte branch and becomes ED A0 80, which
// FromUtf8 turns back into the same unit.
void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUnit(std::string& out, std::uint32_t unit, bool bigEndian)
{
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
}

} // namespace

std::string ToUtf8(std::string_view bytes, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size());
    // The division drops an odd last byte, so the caller has to keep it.
    const std::size_t units = bytes.size() / 2;
    const auto unitAt = [&](std::size_t i) -> std::uint32_t {
        const auto b0 = static_cast<unsigned char>(bytes[2 * i]);
        const auto b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? (b0 << 8u) | b1 : (b1 << 8u) | b0;
    };
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const std::uint32_t next = unitAt(i + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, unit);
    }
    return out;
}

std::string FromUtf8(std::string_view utf8, bool bigEndian)
{
    std::string out;
    out.reserve(utf8.size() * 2);
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[pos]);
        std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // A continuation byte cannot start a sequence, though the line above gives it length 2.
        if (c >= 0x80 && c < 0xC0)
            length = 0;
        if (length == 0 || pos + length > utf8.size()) {
            AppendUnit(out, '?', bigEndian);
            // Only one byte is skipped, so a good character right behind a broken lead byte is
            // still read.
            ++pos;
            continue;
        }
        // The mask keeps the lead byte's payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4.
        std::uint32_t cp = length == 1 ? c : c & (0xFF >> (length + 1));
        bool malformed = false;
        for (std::size_t i = 1; i < length; ++i) {
            const auto t = static_cast<unsigned char>(utf8[pos + i]);
            malformed = malformed || (t & 0xC0) != 0x80;
            cp = (cp << 6) | (t & 0x3F);
        }
        if (malformed) {
            AppendUnit(out, '?', bigEndian);
            ++pos;
            continue;
        }
        // The reverse of the pairing in ToUtf8: 0x1F600 less 0x10000 is 0xF600, which splits into
        // 0x3D and 0x200, so D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            AppendUnit(out, 0xD800 + (cp >> 10), bigEndian);
            AppendUnit(out, 0xDC00 + (cp & 0x3FF), bigEndian);
        } else {
            AppendUnit(out, cp, bigEndian);
        }
        pos += length;
    }
    return out;
}

} // namespace qorv::utf16
