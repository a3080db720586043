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
// For a file saved in the background, `removeKey` is kept with the edit and
// called again on the writer thread after this returns: it must own what it
// captures (capture by value, never a reference to a local).
bool EditIniSection(std::string_view section, const std::vector<std::pair<std::string, std::string>>& values,
                    const std::function<bool(std::string_view key)>& removeKey, const std::string& filePath);

// The same with the keys to remove named (ASCII case aside, as a read
// matches them). For a file saved in the background a removal then costs
// what a set costs, the same on any size of file: the writer takes the lines
// out of its own copy.
bool EditIniSection(std::string_view section, const std::vector<std::pair<std::string, std::string>>& values,
                    const std::vector<std::string>& removeKeys, const std::string& filePath);

// Starts reading and parsing the file on a thread of its own, so that a
// large file is ready by the time the first read needs it (the window reads
// it once its controls are built). A read of the file meanwhile waits for
// this one instead of reading it again. Nothing happens for a file already
// cached.
void PreloadIniFile(const std::string& filePath);

// Heap bytes of the cached copy of the file (0 when not cached).
std::size_t CachedProfileBytes(const std::string& filePath);

} // namespace qorv
