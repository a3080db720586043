/*
 * Cuts text at character boundaries, walking UTF-16 surrogate pairs here and leaving UTF-8 to the
 * profile layer.
 */
#include "window/CodePoints.h"

#include "profile/Utf8.h"

namespace qorv {

QString LeftCharacters(const QString& text, int count)
{
    qsizetype units = 0;
    for (int taken = 0; taken < count && units < text.size(); ++taken) {
        // A lone surrogate counts as one character.
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size()
            && text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.left(units);
}

std::string LastUtf8Characters(std::string_view utf8, int count)
{
    return utf8::LastCharacters(utf8, count);
}

} // namespace qorv
