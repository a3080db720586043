#pragma once

#include <string>
#include <vector>

namespace qorv {

// The disc images opened from the window, newest first, kept in the settings
// file as [RecentDiscs] Disc1 to Disc8 (the older program reads no such
// section).
inline constexpr std::size_t kRecentDiscCount = 8;

std::vector<std::string> ReadRecentDiscs(const std::string& settingsFile);

// `path` first, then the others without it, at most kRecentDiscCount.
std::vector<std::string> WithRecentDisc(const std::vector<std::string>& list, const std::string& path);

// Writes the list in one save (keys past its end removed); false when the
// save failed (LastWriteIniError says why).
bool SaveRecentDiscs(const std::vector<std::string>& list, const std::string& settingsFile);

// Whether `value` reads back from the settings file exactly as written: a
// path with characters its code page cannot hold, or longer than a read
// gives back, would name another file next time.
bool StoresWhole(const std::string& value, const std::string& settingsFile);

} // namespace qorv
