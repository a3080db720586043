// A program that edits a file saved in the background and returns from main
// without a flush: the edits are on disk, the last one made while a save was
// under way included. A binary of its own: the child must be the first in
// its process to start the writer thread.

#include "profile/Profile.h"
#include "profile/ProfileFile.h"
#include "profile/ProfileSaving.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace qorv;

// Set on the writer thread once its first save has begun. A global, so that
// it outlives the writer at the program's end.
std::atomic<bool> firstSaveBegun{false};

// The child: the first edit's save is slow (the hook sleeps in it), the
// second edit is made meanwhile, and the program ends at once, as a return
// from main does.
[[noreturn]] void EditAndReturn(const std::string& path)
{
    SetSaveMode(path, SaveMode::Background);
    SetBeforeSaveHookForTesting([](const std::string&) {
        if (!firstSaveBegun.exchange(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    WriteIniString("52:37:45-1", "T0", "00:01:00", path);
    while (!firstSaveBegun)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    WriteIniString("52:37:45-1", "T1", "00:02:00", path);
    std::exit(0);
}

TEST(ReturnFromMain, SavesTheBackgroundEditsStillPending)
{
    test::ScratchFolder folder;
    const std::string path = folder.file("qorv.qlt");
    test::WriteBytes(path, "[52:37:45]\r\nTitle=t\r\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        EditAndReturn(path);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(test::ReadBytes(path), "[52:37:45]\r\nTitle=t\r\n[52:37:45-1]\r\nT0=00:01:00\r\nT1=00:02:00\r\n");
}

} // namespace
