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

// How a read notices that another program changed a cached file. By
// default every read examines the file on disk (one stat()). A program that
// reads in ticks turns `perTick` on and calls NextIniReadTick at the start
// of each tick: a file is then examined at its first read in a tick only, so
// an edit made outside is seen from the next tick on, and the reads between
// cost no system call. A write examines the file always, and edits made
// through this layer are seen at once either way.
void CheckIniFilesPerTick(bool perTick);
void NextIniReadTick();

// Heap bytes of the cached copy of the file (0 when not cached).
std::size_t CachedProfileBytes(const std::string& filePath);

} // namespace qorv
