/*
 * Joins folder and file name into a path, and makes a missing parent folder on request.
 */
#include "profile/ProgramDirectory.h"

#include <system_error>

namespace qorv {

std::string ProfilePath(const std::filesystem::path& folder, std::string_view fileName)
{
    return (folder / std::filesystem::path(std::string(fileName))).string();
}

bool MakeFolderFor(const std::string& filePath, std::string& error)
{
    const std::filesystem::path folder = std::filesystem::path(filePath).parent_path();
    std::error_code ec;
    // A bare file name has no parent, so there is nothing to make. An error in this check reads as
    // "not a directory", and create_directories then sets ec afresh.
    if (folder.empty() || std::filesystem::is_directory(folder, ec))
        return true;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot make the folder " + folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace qorv
