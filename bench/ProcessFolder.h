#pragma once

// A folder of this process's own under the temporary directory: made on the
// first call for `name`, removed with everything in it at exit. Suites run
// side by side on one machine (a benchmark's smoke test among them) never
// share, replace or remove each other's files.

#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <unistd.h>

namespace qorv::bench {

inline std::filesystem::path ProcessFolder(const std::string& name)
{
    struct Folder {
        std::filesystem::path path;
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static std::map<std::string, Folder> folders;
    Folder& folder = folders[name];
    if (folder.path.empty()) {
        folder.path = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder.path);
    }
    return folder.path;
}

} // namespace qorv::bench
