/*
 * Reduces caller text to a single trimmed line for a profile file, and turns away key names that
 * the file's own syntax would read differently.
 */
#include "profile/ProfileNames.h"

namespace qorv {

std::string CleanProfileText(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    std::string clean;
    clean.reserve(text.size());
    for (const char c : text)
        if (c != '\r' && c != '\n')
            clean += c;
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t begin = 0;
    std::size_t end = clean.size();
    // Trimming waits until line breaks are gone, so blanks behind one go too: "\r\n a" becomes
    // "a".
    while (begin < end && isBlank(clean[begin]))
        ++begin;
    while (end > begin && isBlank(clean[end - 1]))
        --end;
    return clean.substr(begin, end - begin);
}

std::string KeyNameProblem(std::string_view cleanKey)
{
    if (cleanKey.find('=') == std::string_view::npos && !cleanKey.starts_with('['))
        return {};
    return "the key name \"" + std::string(cleanKey) + "\" cannot be written: a key name must not hold '=' or begin with '['";
}

} // namespace qorv
