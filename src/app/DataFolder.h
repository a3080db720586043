#pragma once

#include "profile/ProgramDirectory.h"

#include <filesystem>
#include <string>

namespace qorv {

// The folder that holds the running executable (from /proc/self/exe).
std::filesystem::path ProgramDirectory();

// What decides where the two data files live.
struct DataFolderInputs {
    std::filesystem::path programDirectory;   // where the running executable is
    std::filesystem::path installedDirectory; // the bin/ of the prefix the program was built for
    std::filesystem::path installedDemo;      // the demo disc's folder there (share/qorv/demo)
    std::filesystem::path chosenFolder;       // --data-dir; empty when not given
    std::string xdgConfigHome;                // XDG_CONFIG_HOME
    std::string xdgDataHome;                  // XDG_DATA_HOME
    std::string home;                         // HOME, or the user's home from the password database

    // This process's: its executable, the built-in install place, its
    // environment, and `chosenFolder` as given.
    static DataFolderInputs FromProcess(const std::filesystem::path& chosenFolder);
};

enum class DataPlace {
    Chosen,   // --data-dir: both files in the folder given
    Portable, // both files beside the program
    User,     // the user's XDG settings and data folders
};

struct DataLocation {
    DataPlace place = DataPlace::Portable;
    DataFiles files;
};

// Where the data files are:
//  - in the chosen folder, when there is one;
//  - beside the program, when it runs anywhere but its installed place, or
//    when its folder already holds qorv.qlt or qorv.ini (data kept as the
//    program has always kept it);
//  - otherwise settings in $XDG_CONFIG_HOME/qorv (default ~/.config/qorv)
//    and lyrics in $XDG_DATA_HOME/qorv (default ~/.local/share/qorv); a
//    relative XDG path is ignored, as the XDG base directory rules ask.
DataLocation FindDataFiles(const DataFolderInputs& inputs);

// "qorv.ini: FOLDER" and "qorv.qlt: FOLDER" (one line each), for --help and
// the About box.
std::string DescribeDataFiles(const DataLocation& location);

// A tool's FILE argument: "qorv.qlt" or "qorv.ini" alone names that data
// file of `files`; any other text (a path, "./qorv.qlt") is itself.
std::string DataFileNamed(const std::string& file, const DataFiles& files);

// The share/qorv folder of the prefix the program runs from: its folder is
// a bin/ and ../share/qorv beside it exists (an installed program, wherever
// it was installed). Empty otherwise.
std::filesystem::path InstalledShareFolder(const std::filesystem::path& programDirectory);

// True when the program runs installed: from a bin/ with share/qorv beside
// it (decided from where it really is), or from the bin/ folder of the
// prefix it was built for.
bool RunsFromInstalledPlace(const DataFolderInputs& inputs);

// The demo disc's folder: share/qorv/demo of the prefix the program runs
// from when installed, demo/ beside it otherwise (as the build lays it out).
std::filesystem::path DemoFolder(const DataFolderInputs& inputs);

} // namespace qorv
