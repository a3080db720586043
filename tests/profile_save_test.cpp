#include "profile/Profile.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace qorv;
using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void SetModificationTime(const std::string& path, const timespec& time)
{
    const timespec times[2] = {time, time};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

timespec ModificationTime(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mtim;
}

// Edits made by others, of the same size and within the same second, must be
// seen on the next read, whether made in place or by renaming a new file over.
TEST(ProfileCache, SeesAFileChangedBehindIt)
{
    ScratchFolder folder;
    const std::string path = folder.file("qorv.qlt");
    const struct {
        const char* name;
        bool byRename;
    } cases[] = {{"rewritten in place, mtime nanoseconds differ", false},
                 {"renamed over, same mtime, new inode", true}};
    int n = 0;
    for (const auto& c : cases) {
        WriteBytes(path, "[s]\r\nk=1\r\n");
        const std::string next = std::to_string(2 + n++);
        ASSERT_EQ(ReadIniString("s", "k", "", path), "1") << c.name;
        timespec time = ModificationTime(path);
        if (c.byRename) {
            const std::string other = folder.file("other");
            WriteBytes(other, "[s]\r\nk=" + next + "\r\n");
            SetModificationTime(other, time);
            ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
        } else {
            WriteBytes(path, "[s]\r\nk=" + next + "\r\n");
            time.tv_nsec = (time.tv_nsec + 1) % 1000000000;
            SetModificationTime(path, time);
        }
        EXPECT_EQ(ReadIniString("s", "k", "", path), next) << c.name;
    }
}

TEST(WriteIniString, FailureReturnsFalseWithAReasonAndLeavesNoTrace)
{
    ScratchFolder folder;
    std::filesystem::create_directory(folder.file("a-folder"));
    const struct {
        const char* name;
        std::string path;
        std::string reason;
    } cases[] = {
        {"path is a folder", folder.file("a-folder"), "not a regular file"},
        {"folder missing", folder.file("missing/qorv.qlt"), "No such file or directory"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(WriteIniString("s", "k", "v", c.path)) << c.name;
        EXPECT_NE(LastWriteIniError().find(c.reason), std::string::npos) << c.name << ": " << LastWriteIniError();
        EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"a-folder"}) << c.name;
        EXPECT_EQ(ReadIniString("s", "k", "none", c.path), "none") << c.name;
    }
    EXPECT_TRUE(FolderEntries(folder.file("a-folder")).empty());
    ASSERT_TRUE(WriteIniString("s", "k", "v", folder.file("ok.ini")));
    EXPECT_EQ(LastWriteIniError(), "");
}

TEST(WriteIniString, ReadOnlyFolderLeavesTheOldFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    ScratchFolder folder;
    const std::string path = folder.file("qorv.qlt");
    WriteBytes(path, "[s]\r\nk=1\r\n");
    ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
    EXPECT_FALSE(WriteIniString("s", "k", "2", path));
    ::chmod(folder.path().c_str(), 0755);
    EXPECT_NE(LastWriteIniError().find("cannot create a temporary file in"), std::string::npos) << LastWriteIniError();
    EXPECT_EQ(ReadBytes(path), "[s]\r\nk=1\r\n");
    EXPECT_EQ(ReadIniString("s", "k", "", path), "1");
}

TEST(WriteIniString, KeepsPermissionsAndSymbolicLinks)
{
    ScratchFolder folder;
    const std::string target = folder.file("data.qlt");
    const std::string link = folder.file("qorv.qlt");
    WriteBytes(target, "[s]\r\nk=1\r\n");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(::symlink("data.qlt", link.c_str()), 0);

    ASSERT_TRUE(WriteIniString("s", "k", "2", link)) << LastWriteIniError();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "[s]\r\nk=2\r\n");
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadIniString("s", "k", "", link), "2");
}

// A writer killed at random moments, mostly mid-save, must leave one of the
// two whole versions of the file, never a mix or a truncated file.
TEST(WriteIniString, KilledWriterLeavesOldOrNewFile)
{
    ScratchFolder folder;
    const std::string path = folder.file("qorv.qlt");
    std::string versionA = "[s]\r\nk=A\r\n";
    for (int i = 0; i < 40000; ++i)
        versionA += "[t" + std::to_string(i) + "]\r\nW0=" + std::string(40, 'x') + "\r\n";
    const std::string versionB = "[s]\r\nk=BBBBBBBB" + versionA.substr(8);
    WriteBytes(path, versionA);

    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                WriteIniString("s", "k", "BBBBBBBB", path);
                WriteIniString("s", "k", "A", path);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(15 + 7 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = ReadBytes(path);
        EXPECT_TRUE(now == versionA || now == versionB) << "round " << round << ": " << now.size() << " bytes";
    }
}

} // namespace
