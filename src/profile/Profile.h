#pragma once

#include <string>
#include <string_view>

namespace qorv {

// Reading and writing single values of a Windows-style profile file.
//
// All texts at this interface are UTF-8; the file itself is CP932 (Shift_JIS)
// unless it starts with a UTF-8 or UTF-16 byte-order mark. Every argument
// counts only up to its first NUL character, so a NUL-padded disc answer
// names the empty section.

// The stored value, or `defaultValue` when the file, section or key is
// missing or the file cannot be read. At most 255 bytes of the file's code
// page, cut on a character boundary.
std::string ReadIniString(std::string_view section, std::string_view key,
                          std::string_view defaultValue, const std::string& filePath);

// Sets the key in the section, creating file, section or key when missing.
// Returns true only when the new file has safely reached the disk; on false
// the old file is left whole.
bool WriteIniString(std::string_view section, std::string_view key,
                    std::string_view value, const std::string& filePath);

// Why the calling thread's last WriteIniString failed, in plain words: the
// step and the system's reason, for example "cannot create a temporary file
// in /data: Read-only file system". Empty after a write that succeeded.
std::string LastWriteIniError();

// The system's error number (errno) behind that failure, so that callers can
// name the common causes in their own words; 0 when there was none.
int LastWriteIniErrorNumber();

} // namespace qorv
