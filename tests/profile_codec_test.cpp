/*
 * Runs tables of CP932 and UTF-8 strings through the cp932 and utf8 functions and compares the
 * results with the expected values beside them. The rows are awkward input: trail bytes that equal
 * ASCII signs, broken pairs, characters the code page lacks, ill-formed UTF-8. Conversions answer
 * bad input with a replacement sign, the UTF-8 count with no value.
 */
#include "profile/Cp932.h"
#include "profile/Utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace qorv;

const std::string kReplacement = "\xEF\xBF\xBD";

struct CodecCase {
    const char* name;
    std::string cp932;
    std::string utf8;
};

TEST(Cp932Codec, DecodesTrickyBytes)
{
    // A bad lead byte takes the next byte with it only if that could be a trail: 95 20 keeps its
    // blank, while 85 40 is replaced as one pair and leaves no '@'.
    const CodecCase cases[] = {
        {"0x5C trail of hyo", "\x95\x5C", "表"},
        {"0x5C trail of so", "\x83\x5C", "ソ"},
        {"0x5D trail of zo", "\x83\x5D", "ゾ"},
        {"half-width kana", "\xB1\xDF", "ｱﾟ"},
        {"ASCII backslash and tilde stay", "\\~", "\\~"},
        {"lead byte cut short at the end", "a\x95", "a" + kReplacement},
        {"lead byte before a byte that is no trail", "\x95 b", kReplacement + " b"},
        {"unassigned pair is one character, not '@'", "\x85\x40z", kReplacement + "z"},
        {"byte that is no character", "\xA0" "x", kReplacement + "x"},
    };
    for (const CodecCase& c : cases)
        EXPECT_EQ(cp932::Decode(c.cp932), c.utf8) << c.name;
}

TEST(Cp932Codec, EncodesCharacterByCharacter)
{
    // E8 A1 begins a three-byte character that 'b' cuts short, so each of the two bytes gives its
    // own '?'. The literal is split there because the hex escape would take 'b' as another digit.
    const CodecCase cases[] = {
        {"0x5C and 0x5D trails", "\x95\x5C\x83\x5D", "表ゾ"},
        {"half-width kana", "\xB1", "ｱ"},
        {"emoji becomes ?", "\x95\x5C?\x83\x5C", "表😀ソ"},
        {"Latin letter outside the code page", "?", "é"},
        {"malformed UTF-8, one ? per byte", "a??b", "a\xE8\xA1" "b"},
        {"stray continuation byte", "?", "\x80"},
    };
    for (const CodecCase& c : cases)
        EXPECT_EQ(cp932::Encode(c.utf8), c.cp932) << c.name;
}

TEST(Cp932Codec, CutsOnCharacterBoundaries)
{
    struct Cut {
        std::string text;
        std::size_t maxBytes;
        std::size_t expected;
    };
    // With room for 3 bytes, the first character ends at 2 and the second would end at 4, so the
    // cut is 2. A limit past the end gives the text's own length.
    const Cut cases[] = {
        {"\x95\x5C\x95\x5C", 3, 2},     // 表表: the second would straddle
        {"a\x95\x5C", 2, 1},
        {"\xB1\xB2", 1, 1},             // half-width kana are single bytes
        {"\x95\x5C", 5, 2},
        {"\x95 ", 1, 1},                // a lead byte without a trail is one character
    };
    for (const Cut& c : cases)
        EXPECT_EQ(cp932::CutOnCharBoundary(c.text, c.maxBytes), c.expected) << c.text << " / " << c.maxBytes;
}

TEST(Utf8Text, CountsOnlyWellFormedText)
{
    struct Count {
        const char* name;
        std::string text;
        std::optional<std::size_t> count;
    };
    const Count cases[] = {
        {"empty", "", 0},
        {"ASCII and kana", "a表ソ", 3},
        {"a character outside the BMP counts once", "😀x", 2},
        {"overlong slash", "\xC0\xAF", std::nullopt},
        {"overlong three-byte form", "\xE0\x80\xAF", std::nullopt},
        {"surrogate", "\xED\xA0\x80", std::nullopt},
        {"above U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
        {"cut short at the end", "a\xE8\xA1", std::nullopt},
        {"stray continuation byte", "\x80", std::nullopt},
    };
    for (const Count& c : cases) {
        EXPECT_EQ(utf8::CodePointCount(c.text), c.count) << c.name;
        EXPECT_EQ(utf8::IsValid(c.text), c.count.has_value()) << c.name;
    }
}

} // namespace
