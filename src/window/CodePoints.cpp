#include "window/CodePoints.h"

namespace qorv {

QString LeftCharacters(const QString& text, int count)
{
    qsizetype units = 0;
    for (int taken = 0; taken < count && units < text.size(); ++taken) {
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size()
            && text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.left(units);
}

std::string LastUtf8Characters(std::string_view utf8, int count)
{
    if (count <= 0)
        return {};
    // Walk back over `count` lead bytes; continuation bytes are 10xxxxxx.
    std::size_t start = utf8.size();
    for (int taken = 0; taken < count && start > 0; ++taken) {
        do
            --start;
        while (start > 0 && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80);
    }
    return std::string(utf8.substr(start));
}

} // namespace qorv
