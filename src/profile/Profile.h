#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qorv {

// Reading and writing single values of a Windows-style profile file.
//
// All texts at this interface are UTF-8; the file itself is CP932 (Shift_JIS)
// unless it starts with a UTF-8 or UTF-16 byte-order mark. Every argument
// counts only up to its first NUL character, so a NUL-padded disc answer
// names the empty section.

// The stored value, or `defaultValue` when the file, section or key is
// missing or the file cannot be read (a named pipe is not waited on). At most
// 255 bytes of the file's code page, cut on a character boundary; the
// default comes back as a stored value would: its trailing blanks and a
// Ctrl-Z ending it dropped, its surrounding quotes removed, cut the same way.
std::string ReadIniString(std::string_view section, std::string_view key,
                          std::string_view defaultValue, const std::string& filePath);

// The names of the file's sections in file order, each name once; none when
// the file is missing or cannot be read.
std::vector<std::string> ReadIniSectionNames(const std::string& filePath);

// Sets the key in the section, creating file, section or key when missing.
// A file saved immediately (the default): returns true only when the new
// file has safely reached the disk; on false the old file is left whole. A
// file saved in the background (ProfileSaving.h): every read sees the value
// at once and true means the edit is queued for the writer thread; false
// only when the file cannot be read (it is never replaced by one holding
// only the new key). A key name that holds '=' or begins with '['
// is refused (false, file untouched): it could never be read back.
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
