/*
 * Decides where the settings and lyrics files live and where the demo disc is found. The process's
 * executable path, environment and build-time install folders are gathered once into a
 * DataFolderInputs, and the decisions work from that value, asking the file system only what
 * exists. Whether the program runs installed steers both the data files' place and the demo's.
 */
#include "app/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#ifndef QORV_INSTALL_BINDIR
#error "QORV_INSTALL_BINDIR names the bin/ folder of the install prefix"
#endif
#ifndef QORV_INSTALL_DATADIR
#error "QORV_INSTALL_DATADIR names the share/ folder of the install prefix"
#endif

namespace fs = std::filesystem;

namespace qorv {

namespace {

std::string Variable(const char* name)
{
    // getenv gives null for an unset variable, so unset and empty read alike here.
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeFolder()
{
    if (std::string home = Variable("HOME"); !home.empty())
        return home;
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
        return user->pw_dir;
    return {};
}

// An XDG base folder: the variable's value when it is an absolute path,
// else the default under the home folder.
fs::path XdgFolder(const std::string& value, const std::string& home, const char* defaultBelowHome)
{
    if (!value.empty() && fs::path(value).is_absolute())
        return value;
    return fs::path(home) / defaultBelowHome;
}

// The same folder, however it is spelt (symbolic links, "..", a trailing /).
bool SameFolder(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    // weakly_canonical also accepts a path whose last parts don't exist, so a missing install
    // folder compares as different instead of failing.
    const fs::path first = fs::weakly_canonical(a, ec);
    if (ec)
        return false;
    const fs::path second = fs::weakly_canonical(b, ec);
    if (ec)
        return false;
    // Appending an empty name ends both paths in a slash, so /usr/bin and /usr/bin/ compare equal.
    return (first / "").lexically_normal() == (second / "").lexically_normal();
}

bool HoldsDataFile(const fs::path& folder)
{
    std::error_code ec;
    // Either file is enough, and a path that can't be examined counts as absent because the error
    // is dropped.
    return fs::exists(ProfilePath(folder, kLyricsFileName), ec) || fs::exists(ProfilePath(folder, kSettingsFileName), ec);
}

} // namespace

fs::path ProgramDirectory()
{
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return fs::current_path(error);
    return exe.parent_path();
}

DataFolderInputs DataFolderInputs::FromProcess(const fs::path& chosenFolder)
{
    return {ProgramDirectory(), QORV_INSTALL_BINDIR, fs::path(QORV_INSTALL_DATADIR) / "qorv" / "demo", chosenFolder, Variable("XDG_CONFIG_HOME"),
            Variable("XDG_DATA_HOME"), HomeFolder()};
}

fs::path InstalledShareFolder(const fs::path& programDirectory)
{
    const fs::path folder = programDirectory.lexically_normal();
    // Normalizing keeps a trailing slash, which leaves no file name: /opt/q/bin/ becomes
    // /opt/q/bin here, and the share folder tried is /opt/q/share/qorv.
    const fs::path bin = folder.has_filename() ? folder : folder.parent_path();
    if (bin.filename() != "bin")
        return {};
    const fs::path share = bin.parent_path() / "share" / "qorv";
    std::error_code ec;
    return fs::is_directory(share, ec) ? share : fs::path();
}

bool RunsFromInstalledPlace(const DataFolderInputs& inputs)
{
    return !InstalledShareFolder(inputs.programDirectory).empty()
        || SameFolder(inputs.programDirectory, inputs.installedDirectory);
}

DataLocation FindDataFiles(const DataFolderInputs& inputs)
{
    // Made absolute so that a later change of the current folder can't move the files.
    if (!inputs.chosenFolder.empty())
        return {DataPlace::Chosen, DataFiles(fs::absolute(inputs.chosenFolder).lexically_normal())};
    // An installed program still counts as portable once either data file lies beside it, so this
    // test must come before the XDG folders.
    if (!RunsFromInstalledPlace(inputs) || HoldsDataFile(inputs.programDirectory))
        return {DataPlace::Portable, DataFiles(inputs.programDirectory)};
    return {DataPlace::User, DataFiles(XdgFolder(inputs.xdgConfigHome, inputs.home, ".config") / "qorv",
                                       XdgFolder(inputs.xdgDataHome, inputs.home, ".local/share") / "qorv", true)};
}

std::string DescribeDataFiles(const DataLocation& location)
{
    return std::string(kSettingsFileName) + ": " + location.files.settingsFolder.string() + "\n" +
           std::string(kLyricsFileName) + ": " + location.files.lyricsFolder.string() + "\n";
}

std::string DataFileNamed(const std::string& file, const DataFiles& files)
{
    if (file == kLyricsFileName)
        return files.lyricsFile();
    if (file == kSettingsFileName)
        return files.settingsFile();
    return file;
}

fs::path DemoFolder(const DataFolderInputs& inputs)
{
    if (const fs::path share = InstalledShareFolder(inputs.programDirectory); !share.empty())
        return share / "demo";
    // With no share folder beside the program, this holds only when it runs from the built-in bin
    // folder, so the built-in demo path fits.
    if (RunsFromInstalledPlace(inputs))
        return inputs.installedDemo;
    return inputs.programDirectory / "demo";
}

} // namespace qorv
