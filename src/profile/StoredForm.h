#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qorv {

// What becomes of a value on its way into a profile file and back.
struct StoredForm {
    std::string value;             // what ReadIniString gives back after WriteIniString of it
    std::vector<std::string> lost; // characters the file's code page cannot hold (stored as '?'), each once
    std::string cutTail;           // the end past the 255 bytes a read gives back; empty when none
    std::size_t storedBytes = 0;   // bytes the value takes in the file's encoding
};

// The stored form of `value` in the file at `filePath` (its encoding as its
// first bytes say: Shift_JIS unless a byte-order mark says otherwise; a file
// not made yet is Shift_JIS). Goes through the file model itself, so it is
// exactly what the writer and the reader do.
StoredForm StoredFormOf(std::string_view value, const std::string& filePath);

} // namespace qorv
