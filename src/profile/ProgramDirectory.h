#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qorv {

// The two profile files.
inline constexpr std::string_view kLyricsFileName = "qorv.qlt";   // lyrics and timings, Shift_JIS
inline constexpr std::string_view kSettingsFileName = "qorv.ini"; // settings

// The full path of a profile file in the given folder.
std::string ProfilePath(const std::filesystem::path& folder, std::string_view fileName);

// The folders that hold the two profile files: one folder for both (beside
// the program, or a folder the user chose), or the user's settings and data
// folders of an installed program (app/DataFolder.h decides which).
struct DataFiles {
    std::filesystem::path settingsFolder; // holds qorv.ini
    std::filesystem::path lyricsFolder;   // holds qorv.qlt
    // The folders are made on the first save (the user's folders of an
    // installed program); otherwise a missing folder fails the save.
    bool makeFolders = false;

    DataFiles() = default;
    // Both files in one folder (a path, or a text naming one).
    DataFiles(const std::filesystem::path& folder) : settingsFolder(folder), lyricsFolder(folder) {}
    DataFiles(const std::string& folder) : DataFiles(std::filesystem::path(folder)) {}
    DataFiles(std::filesystem::path settings, std::filesystem::path lyrics, bool makeFolders)
        : settingsFolder(std::move(settings)), lyricsFolder(std::move(lyrics)), makeFolders(makeFolders)
    {
    }

    std::string settingsFile() const { return ProfilePath(settingsFolder, kSettingsFileName); }
    std::string lyricsFile() const { return ProfilePath(lyricsFolder, kLyricsFileName); }
};

// Makes the folder that is to hold `filePath`, with its parents, when it is
// missing. False, with the system's reason in `error`, when it cannot be made.
bool MakeFolderFor(const std::string& filePath, std::string& error);

} // namespace qorv
