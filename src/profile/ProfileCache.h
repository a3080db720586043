#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qorv {

// Operations on the cached profile files beyond the two public ones.

// Sets the given keys of one section and removes the key lines of that
// section for which `removeKey` (given the key's name) is true, then saves
// the file once, atomically: either all of it reaches the disk or none.
// Errors as for WriteIniString, reported through LastWriteIniError().
bool EditIniSection(std::string_view section, const std::vector<std::pair<std::string, std::string>>& values,
                    const std::function<bool(std::string_view key)>& removeKey, const std::string& filePath);

// Heap bytes of the cached copy of the file (0 when not cached).
std::size_t CachedProfileBytes(const std::string& filePath);

} // namespace qorv
