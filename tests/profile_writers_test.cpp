// Several programs saving one data file at once.

#include "profile/FileLock.h"
#include "profile/Profile.h"
#include "profile/ProfileCache.h"
#include "profile/ProfileFile.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace qorv;
using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;

// Two processes, each writing keys of its own into one file as fast as they
// can: every write must be in the file at the end, none renamed away by the
// other writer's save of an older copy.
TEST(ProfileWriters, TwoProcessesLoseNoWrite)
{
    ScratchFolder folder;
    const std::string path = folder.file("qorv.qlt");
    std::string start = "[52:37:45]\r\nTitle=x\r\n";
    for (int i = 0; i < 2000; ++i)
        start += "[52:37:45-" + std::to_string(i) + "]\r\nW0=" + std::string(60, 'w') + "\r\n";
    WriteBytes(path, start);
    constexpr int kWrites = 150;
    std::vector<pid_t> children;
    for (const char* writer : {"a", "b"}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool allSaved = true;
            for (int i = 0; i < kWrites; ++i)
                allSaved = WriteIniString(std::string("w-") + writer, "k" + std::to_string(i), std::to_string(i), path)
                    && allSaved;
            ::_exit(allSaved ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write reported a failure";
    }
    const ProfileFile fresh(ReadBytes(path));
    int lost = 0;
    for (const char* writer : {"w-a", "w-b"})
        for (int i = 0; i < kWrites; ++i)
            lost += fresh.read(writer, "k" + std::to_string(i)) != std::to_string(i);
    EXPECT_EQ(lost, 0) << "of " << 2 * kWrites << " writes";
    EXPECT_EQ(fresh.read("52:37:45-1999", "W0"), std::string(60, 'w'));
}

// A writer that edits the file in place under the lock, keeping its size and
// modification time (as a coarse clock can): only the lock's stamp tells our
// cached copy from the file now on disk.
TEST(ProfileWriters, StampRevealsAChangeTheIdentityHides)
{
    ScratchFolder folder;
    const std::string path = folder.file("qorv.qlt");
    ASSERT_TRUE(WriteIniString("s", "a", "1", path));
    ASSERT_TRUE(WriteIniString("s", "b", "1", path));
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    {
        std::string error;
        auto lock = FileLock::Take(path, error);
        ASSERT_TRUE(lock) << error;
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        const std::string edited = "[s]\r\na=2\r\nb=1\r\n";
        ASSERT_EQ(::pwrite(fd, edited.data(), edited.size(), 0), static_cast<ssize_t>(edited.size()));
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::futimens(fd, times), 0);
        ::close(fd);
        lock->renewStamp();
    }
    ASSERT_TRUE(WriteIniString("s", "b", "3", path)) << LastWriteIniError();
    EXPECT_EQ(ReadBytes(path), "[s]\r\na=2\r\nb=3\r\n");
}

TEST(ProfileWriters, SaveWaitsForTheLockAndGivesUpWithAReason)
{
    ScratchFolder folder;
    const std::string path = folder.file("qorv.qlt");
    WriteBytes(path, "[s]\r\nk=1\r\n");
    std::string error;
    auto held = FileLock::Take(path, error);
    ASSERT_TRUE(held) << error;
    EXPECT_FALSE(FileLock::Take(path, error, std::chrono::milliseconds(50)));
    EXPECT_NE(error.find("another program has been saving"), std::string::npos) << error;
    // Readers do not wait on the lock.
    EXPECT_EQ(ReadIniString("s", "k", "", path), "1");
    held.reset();
    EXPECT_TRUE(FileLock::Take(path, error, std::chrono::milliseconds(50))) << error;
    EXPECT_EQ(FileLock::PathFor(path), folder.file(".qorv.qlt.lock"));
}

// A section edit of many keys (a tool importing a long lyrics file) holds
// the writers' lock only briefly: another writer's save that comes meanwhile
// goes through instead of giving up after its wait.
TEST(ProfileWriters, ALargeSectionEditLetsAnotherWriterSave)
{
    ScratchFolder folder;
    const std::string path = folder.file("qorv.qlt");
    WriteBytes(path, "[52:37:45]\r\nTitle=x\r\n");
    std::vector<std::pair<std::string, std::string>> values;
    for (int i = 0; i < 40000; ++i) {
        values.emplace_back("W" + std::to_string(i), "歌詞の行 " + std::to_string(i));
        values.emplace_back("T" + std::to_string(i), "00:01:00");
    }
    std::atomic<bool> imported{false};
    std::thread import([&] {
        EXPECT_TRUE(EditIniSection("52:37:45-1", values, std::function<bool(std::string_view)>(), path)) << LastWriteIniError();
        imported = true;
    });
    // The other writer, once the import holds the lock (or is done).
    std::string error;
    while (!imported) {
        if (!FileLock::Take(path, error, std::chrono::milliseconds(0)))
            break;
        std::this_thread::yield();
    }
    EXPECT_TRUE(WriteIniString("52:37:45", "Title", "y", path)) << LastWriteIniError();
    import.join();
    const ProfileFile onDisk(ReadBytes(path));
    EXPECT_EQ(onDisk.read("52:37:45", "Title"), "y");
    EXPECT_EQ(onDisk.read("52:37:45-1", "W39999"), "歌詞の行 39999");
}

} // namespace
