#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qorv {

// The two profile files, both kept in the program's directory.
inline constexpr std::string_view kLyricsFileName = "qorv.qlt";   // lyrics and timings, Shift_JIS
inline constexpr std::string_view kSettingsFileName = "qorv.ini"; // settings

// The folder that holds the running executable (from /proc/self/exe).
std::filesystem::path ProgramDirectory();

// The full path of a profile file in the given program directory.
std::string ProfilePath(const std::filesystem::path& programDirectory, std::string_view fileName);

} // namespace qorv
