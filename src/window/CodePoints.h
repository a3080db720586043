#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace qorv {

// Texts measured in characters (Unicode code points), never in bytes or in
// UTF-16 units: a character outside the BMP counts once.

// The first `count` characters of `text`; all of it when it is shorter, ""
// for a count of 0 or less.
QString LeftCharacters(const QString& text, int count);

// The last `count` characters of a UTF-8 text; all of it when it is shorter.
std::string LastUtf8Characters(std::string_view utf8, int count);

} // namespace qorv
