/*
 * Converts profile text between CP932 and UTF-8 and finds character boundaries in raw CP932 bytes.
 * Pure ASCII text is returned unchanged without touching iconv. For other text, Decode lets iconv
 * run as far as it can and steps over each failure by CharLength, while Encode feeds it one code
 * point at a time so that a failure costs a single '?'. Both use a converter belonging to the
 * calling thread, so no lock is needed.
 */
#include "profile/Cp932.h"

#include "profile/Utf8.h"

#include <cerrno>
#include <iconv.h>

namespace qorv::cp932 {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool IsTrailByte(unsigned char c)
{
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// One conversion descriptor per direction and thread: iconv_open is far too
// slow to pay on every read, and a descriptor keeps state so it is not shared.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        // iconv_open reports failure as (iconv_t)-1, not null, and that value must not reach
        // iconv_close.
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of `in` as possible and appends it to `out`; returns
    // the number of input bytes consumed. Stops at the first byte that fails.
    std::size_t convert(std::string_view in, std::string& out)
    {
        // Puts the descriptor back in its initial state, so a call that stopped on bad input
        // leaves nothing behind for the next.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        char buffer[1024];
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            // E2BIG only means the buffer filled up: it has been drained above, so go on. After
            // any other error inLeft still counts the failing bytes.
            if (rc == static_cast<std::size_t>(-1) && errno != E2BIG)
                break;
        }
        return in.size() - inLeft;
    }

private:
    iconv_t cd_;
};

Converter& Decoder()
{
    thread_local Converter converter("UTF-8", "CP932");
    return converter;
}

Converter& Encoder()
{
    thread_local Converter converter("CP932", "UTF-8");
    return converter;
}

bool IsAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

std::size_t CharLength(std::string_view text, std::size_t pos)
{
    if (pos + 1 < text.size() && IsLeadByte(static_cast<unsigned char>(text[pos]))
        && IsTrailByte(static_cast<unsigned char>(text[pos + 1])))
        return 2;
    return 1;
}

std::size_t CutOnCharBoundary(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text.size();
    // Walks from the start because a trail byte can look like a lead byte. For 41 83 5C and
    // maxBytes 2, pos reaches 1, the next boundary is 3, and the result is 1.
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t next = pos + CharLength(text, pos);
        if (next > maxBytes)
            break;
        pos = next;
    }
    return pos;
}

std::string Decode(std::string_view bytes)
{
    if (IsAscii(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    Converter& decoder = Decoder();
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        if (decoder.valid())
            pos += decoder.convert(bytes.substr(pos), out);
        if (pos >= bytes.size())
            break;
        out += kReplacement;
        // Moves at least one byte, so the loop ends even when the converter is not valid.
        pos += CharLength(bytes, pos);
    }
    return out;
}

std::string Encode(std::string_view utf8)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    Converter& encoder = Encoder();
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t length = utf8::SequenceLength(utf8, pos);
        if (length == 0) {
            out += '?';
            ++pos;
            continue;
        }
        if (length == 1) {
            out += utf8[pos++];
            continue;
        }
        const std::string_view character = utf8.substr(pos, length);
        // Kept apart from `out` so that a failed conversion adds nothing but the '?'.
        std::string converted;
        if (encoder.valid() && encoder.convert(character, converted) == length && !converted.empty())
            out += converted;
        else
            out += '?';
        pos += length;
    }
    return out;
}

} // namespace qorv::cp932
