#include "profile/ProgramDirectory.h"

#include <system_error>

namespace qorv {

std::filesystem::path ProgramDirectory()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::filesystem::current_path(error);
    return exe.parent_path();
}

std::string ProfilePath(const std::filesystem::path& programDirectory, std::string_view fileName)
{
    return (programDirectory / std::filesystem::path(std::string(fileName))).string();
}

} // namespace qorv
