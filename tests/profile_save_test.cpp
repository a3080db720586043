/*
 * Tests what a save does to the file system and what others do to the file meanwhile: outside
 * edits, threads, failures, links, leftovers of dead processes and kills in mid-save. Each test
 * builds its situation in a scratch folder with plain system calls, then goes through the public
 * read and write calls. Results are checked by the raw bytes, by the list of folder entries, which
 * shows stray temporary or lock files, and by a read through the cache. Tests that need a dead,
 * hanging or killed process fork one and reap it before looking at its effects.
 */
#include "profile/Profile.h"
#include "profile/ProfileFile.h"
#include "support/FileBytes.h"
#include "support/OrdinaryUser.h"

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
using test::RunAsOrdinaryUser;
using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The directory gives its entries in no fixed order; sorting lets the lists be compared
    // directly.
    std::sort(names.begin(), names.end());
    return names;
}

// Sets the access time as well. A failed assertion leaves only this helper, not the test that
// called it.
void SetModificationTime(const std::string& path, const timespec& time)
{
    const timespec times[2] = {time, time};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Uses EXPECT because ASSERT cannot return from a function with a result; if stat fails, the
// caller gets a zero time.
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
        // Gives "2", then "3": one digit like the "1" it replaces, so the file's size never gives
        // the change away.
        const std::string next = std::to_string(2 + n++);
        ASSERT_EQ(ReadIniString("s", "k", "", path), "1") << c.name;
        timespec time = ModificationTime(path);
        if (c.byRename) {
            const std::string other = folder.file("other");
            WriteBytes(other, "[s]\r\nk=" + next + "\r\n");
            // With size and time equal to the old file's, only the inode tells the two apart. Both
            // files exist at once before the rename, so their inodes must differ.
            SetModificationTime(other, time);
            ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
        } else {
            WriteBytes(path, "[s]\r\nk=" + next + "\r\n");
            // One nanosecond is the smallest change there is. The modulo keeps the field valid:
            // 999999999 becomes 0 in the same second, which still differs from the old time.
            time.tv_nsec = (time.tv_nsec + 1) % 1000000000;
            SetModificationTime(path, time);
        }
        EXPECT_EQ(ReadIniString("s", "k", "", path), next) << c.name;
    }
}

// Tools and tests may call from several threads: every write must land and
// every read must see a whole value.
TEST(ProfileCache, ThreadsShareOneFile)
{
    ScratchFolder folder;
    const std::string path = folder.file("qorv.qlt");
    constexpr int kThreads = 4;
    constexpr int kWrites = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            const std::string section = "52:37:45-" + std::to_string(t + 1);
            for (int i = 0; i < kWrites; ++i) {
                const std::string key = "S0-" + std::to_string(i);
                EXPECT_TRUE(WriteIniString(section, key, "表" + std::to_string(i), path)) << LastWriteIniError();
                // No other thread writes this section, so the value just written must come back
                // whatever the others do.
                EXPECT_EQ(ReadIniString(section, key, "", path), "表" + std::to_string(i));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Read from disk after the joins. Had two threads saved on top of the same old copy, one of
    // the 160 keys would be missing here, even though each thread saw its own value.
    const ProfileFile fresh(ReadBytes(path));
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(fresh.read("52:37:45-" + std::to_string(t + 1), "S0-" + std::to_string(i)).value_or(""),
                      "表" + std::to_string(i)) << t << "/" << i;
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
        // Nothing may be left beside the target: no temporary file, no lock file and no newly made
        // "missing" folder.
        EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"a-folder"}) << c.name;
        // The refused value must not stay in the cache either.
        EXPECT_EQ(ReadIniString("s", "k", "none", c.path), "none") << c.name;
    }
    EXPECT_TRUE(FolderEntries(folder.file("a-folder")).empty());
    ASSERT_TRUE(WriteIniString("s", "k", "v", folder.file("ok.ini")));
    // A successful write clears the reason left by the failures above.
    EXPECT_EQ(LastWriteIniError(), "");
}

// The save runs as an ordinary user (root's permissions would let it write).
TEST(WriteIniString, ReadOnlyFolderLeavesTheOldFile)
{
    ScratchFolder folder;
    const std::string path = folder.file("qorv.qlt");
    WriteBytes(path, "[s]\r\nk=1\r\n");
    // The file's own mode is untouched; what is taken away is the right to create entries in the
    // folder, which the lock file needs.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
    const std::optional<std::string> error = RunAsOrdinaryUser([&] {
        // An unexpected success returns "saved", which fails the search for the lock file message
        // below instead of passing unnoticed.
        return WriteIniString("s", "k", "2", path) ? std::string("saved") : LastWriteIniError();
    });
    ::chmod(folder.path().c_str(), 0755);
    ASSERT_TRUE(error) << "the ordinary user's save did not run";
    EXPECT_NE(error->find("cannot open the lock file"), std::string::npos) << *error;
    EXPECT_EQ(ReadBytes(path), "[s]\r\nk=1\r\n");
    EXPECT_EQ(ReadIniString("s", "k", "", path), "1");
}

TEST(WriteIniString, KeepsPermissionsAndSymbolicLinks)
{
    ScratchFolder folder;
    const std::string target = folder.file("data.qlt");
    const std::string link = folder.file("qorv.qlt");
    WriteBytes(target, "[s]\r\nk=1\r\n");
    // A save that puts a new file in place of the old one loses this mode unless it is carried
    // over, and would replace the link unless it is followed first.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(::symlink("data.qlt", link.c_str()), 0);

    ASSERT_TRUE(WriteIniString("s", "k", "2", link)) << LastWriteIniError();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "[s]\r\nk=2\r\n");
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    // The mask drops the file type bits, which st_mode holds next to the permissions.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadIniString("s", "k", "", link), "2");
}

// A link that names no file yet: the save creates the file it names (through
// a chain of relative links too) and leaves the links in place.
TEST(WriteIniString, WritesThroughADanglingLink)
{
    ScratchFolder folder;
    std::filesystem::create_directory(folder.file("data"));
    // Relative targets count from the folder of the link that holds them. In the chain, qorv.ini
    // leads to data/hop, whose "settings.ini" therefore means data/settings.ini and not a file
    // beside qorv.ini.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // link, target
        std::string target;
    } cases[] = {
        {"one link", {{"qorv.qlt", "data/lyrics.qlt"}}, "data/lyrics.qlt"},
        {"a chain", {{"qorv.ini", "data/hop"}, {"data/hop", "settings.ini"}}, "data/settings.ini"},
    };
    for (const auto& c : cases) {
        for (const auto& [link, target] : c.links)
            ASSERT_EQ(::symlink(target.c_str(), folder.file(link).c_str()), 0) << c.name;
        const std::string first = folder.file(c.links.front().first);
        ASSERT_TRUE(WriteIniString("s", "k", "v", first)) << c.name << ": " << LastWriteIniError();
        for (const auto& [link, target] : c.links)
            EXPECT_TRUE(std::filesystem::is_symlink(folder.file(link))) << c.name << ": " << link;
        EXPECT_EQ(ReadBytes(folder.file(c.target)), "[s]\r\nk=v\r\n") << c.name;
        EXPECT_EQ(ReadIniString("s", "k", "", first), "v") << c.name;
    }
}

// What a killed save leaves is removed by the next save; the temporary files
// of a save still running, and files of other names, stay.
TEST(WriteIniString, RemovesTemporaryFilesOfSavesNoLongerRunning)
{
    ScratchFolder folder;
    const std::string path = folder.file("qorv.qlt");
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        ::_exit(0);
    // Until it is reaped, an exited child still holds its process ID and could pass for a running
    // one.
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = "." + std::string("qorv.qlt.") + std::to_string(gone) + "-3-123456.tmp";
    // Each name misses the pattern in one respect: a live process, another data file, no number
    // for the process, no leading dot, or no data file name at all.
    const std::vector<std::string> kept = {
        ".qorv.qlt." + std::to_string(::getpid()) + "-0-42.tmp", // a running process
        ".qorv.ini." + std::to_string(gone) + "-0-1.tmp",        // another file's
        ".qorv.qlt.x-0-1.tmp", "qorv.qlt." + std::to_string(gone) + "-0-1.tmp", "notes.tmp",
    };
    WriteBytes(folder.file(dead), "half a save");
    for (const std::string& name : kept)
        WriteBytes(folder.file(name), "x");
    ASSERT_TRUE(WriteIniString("s", "k", "v", path)) << LastWriteIniError();
    std::vector<std::string> expected = kept;
    // The lock file stays after a successful save, so it belongs in the list.
    expected.push_back(".qorv.qlt.lock");
    expected.push_back("qorv.qlt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(folder.path()), expected);
}

// A named pipe as the data file is neither waited on nor replaced: reads
// give the default, writes fail with a reason. Run in a child process with a
// deadline, so that a hang fails the test instead of stalling it.
TEST(WriteIniString, NamedPipeIsRefusedWithoutWaiting)
{
    ScratchFolder folder;
    const std::string pipe = folder.file("qorv.qlt");
    // A plain open of a pipe for reading waits until someone opens it for writing, which nobody
    // does here.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(10);
        const bool read = ReadIniString("s", "k", "dflt", pipe) == "dflt";
        const bool refused = !WriteIniString("s", "k", "v", pipe)
            && LastWriteIniError().find("not a regular file") != std::string::npos;
        ::_exit(read && refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the child hung on the named pipe (signal " << WTERMSIG(status) << ")";
    // A child ended by its alarm has no exit status, so -1 stands in and fails the check.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    // The refusal must come before any lock or temporary file is made.
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"qorv.qlt"});
}

// A writer killed at random moments, mostly mid-save, must leave one of the
// two whole versions of the file, never a mix or a truncated file.
TEST(WriteIniString, KilledWriterLeavesOldOrNewFile)
{
    ScratchFolder folder;
    const std::string path = folder.file("qorv.qlt");
    // The 40000 sections bring the file to about 2.2 MB, so that a save takes long enough for a
    // kill to land inside it.
    std::string versionA = "[s]\r\nk=A\r\n";
    for (int i = 0; i < 40000; ++i)
        versionA += "[t" + std::to_string(i) + "]\r\nW0=" + std::string(40, 'x') + "\r\n";
    // "[s]\r\nk=" is 7 bytes and the A is the eighth, so substr(8) goes on right after it. The
    // versions differ in length, which makes a mix of both show.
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
        // The delays grow from 15 to 92 ms, so the kills hit different points of the endless write
        // loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(15 + 7 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The writer has been reaped, so the file can no longer change. The next round starts from
        // whichever version is found here, along with anything the killed save left behind.
        const std::string now = ReadBytes(path);
        EXPECT_TRUE(now == versionA || now == versionB) << "round " << round << ": " << now.size() << " bytes";
    }
}

} // namespace
