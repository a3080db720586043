#pragma once

#include <string>
#include <string_view>

namespace qorv {

// A section name, key or value as a caller hands it in, made fit for the
// file: cut at its first NUL (a NUL-padded disc answer is the empty name),
// CR and LF dropped so that no text can start a line of its own (a title
// could otherwise add keys and sections), blanks (space, tab) trimmed.
std::string CleanProfileText(std::string_view text);

// Why a key name, as CleanProfileText gives it, cannot be written, or the
// empty text when it can: a name holding '=' would end at its first '=' and a
// name that begins with '[' would read as a section header, so neither would
// read back (and the second would add a section).
std::string KeyNameProblem(std::string_view cleanKey);

} // namespace qorv
