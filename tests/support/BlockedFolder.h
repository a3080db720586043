#pragma once

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qorv::test {

// A data file reached through a link in the program's folder (`link`, for
// example <program>/qorv.qlt -> data/qorv.qlt), whose own folder can be made
// to refuse every save and mended again. An ordinary user gets a folder
// without write permission (as a read-only program folder is); root, whom
// permissions do not stop, gets a folder that has gone away (as an unplugged
// drive's), so the test runs under CI's root too.
class BlockedFolder {
public:
    BlockedFolder(const std::string& programFolder, const std::string& fileName)
        : folder_(programFolder + "/data")
        , away_(programFolder + "/data.away")
        , link_(programFolder + "/" + fileName)
    {
        std::filesystem::create_directories(folder_);
        std::filesystem::create_symlink("data/" + fileName, link_);
    }
    ~BlockedFolder() { unblock(); }
    BlockedFolder(const BlockedFolder&) = delete;
    BlockedFolder& operator=(const BlockedFolder&) = delete;

    const std::string& link() const { return link_; }
    std::string target() const { return folder_ + "/" + std::filesystem::path(link_).filename().string(); }
    // Where the data file is while blocked (for root, the folder's new name).
    std::string blockedTarget() const
    {
        return (blocked_ && ::geteuid() == 0 ? away_ : folder_) + "/" + std::filesystem::path(link_).filename().string();
    }

    void block()
    {
        if (blocked_)
            return;
        blocked_ = true;
        if (::geteuid() == 0)
            std::filesystem::rename(folder_, away_);
        else
            ::chmod(folder_.c_str(), 0555);
    }
    void unblock()
    {
        if (!blocked_)
            return;
        blocked_ = false;
        if (::geteuid() == 0)
            std::filesystem::rename(away_, folder_);
        else
            ::chmod(folder_.c_str(), 0755);
    }

private:
    std::string folder_, away_, link_;
    bool blocked_ = false;
};

} // namespace qorv::test
