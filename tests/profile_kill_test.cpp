// A program killed with SIGKILL during a burst of background-saved edits
// (the window's way of saving): the file is always the old one or the old
// one with a prefix of the edits, never a mix; and the edits lost are only
// the most recent ones. A binary of its own: the child must be the first in
// its process to start the writer thread.

#include "profile/Profile.h"
#include "profile/ProfileFile.h"
#include "profile/ProfileSaving.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <random>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace qorv;
using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;

constexpr int kMaxEdits = 100000;
const std::string kSection = "52:37:45-1";

// Shared with the child: how many edits it has begun and made, and when each
// was made. A kill between the two may find the edit begun already on disk.
struct Burst {
    std::atomic<int> begun;
    std::atomic<int> made;
    std::int64_t madeAtNs[kMaxEdits];
};

std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Key(int i)
{
    return "S0-" + std::to_string(i);
}

std::string Value(int i)
{
    return "00:" + std::to_string(10 + i % 50) + ":" + std::to_string(10 + i % 60);
}

[[noreturn]] void EditUntilKilled(const std::string& path, Burst& burst)
{
    SetSaveMode(path, SaveMode::Background);
    for (int i = 0; i < kMaxEdits; ++i) {
        burst.begun.store(i + 1);
        WriteIniString(kSection, Key(i), Value(i), path);
        burst.madeAtNs[i] = NowNs();
        burst.made.store(i + 1);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    for (;;)
        ::pause();
}

TEST(KilledWhileSavingInTheBackground, LeavesTheOldFileOrAPrefixOfTheEdits)
{
    ScratchFolder folder;
    const std::string path = folder.file("qorv.qlt");
    std::string base;
    for (int i = 0; i < 5000; ++i)
        base += "[52:37:" + std::to_string(i) + "]\r\nW0=" + std::string(40, 'x') + "\r\n";
    base += "[" + kSection + "]\r\nTitle=t\r\n";

    auto* burst = static_cast<Burst*>(::mmap(nullptr, sizeof(Burst), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(burst, MAP_FAILED);
    std::mt19937 random(17);
    constexpr int kTrials = 60;
    int corrupt = 0;
    std::vector<int> lost;
    std::vector<double> oldestLostMs;
    for (int trial = 0; trial < kTrials; ++trial) {
        WriteBytes(path, base);
        burst->begun.store(0);
        burst->made.store(0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            EditUntilKilled(path, *burst);
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 60));
        ::kill(child, SIGKILL);
        const std::int64_t killedAt = NowNs();
        int status = 0;
        ::waitpid(child, &status, 0);
        const int begun = burst->begun.load();
        const int made = burst->made.load();

        // The edits on disk: S0-0 to S0-(m-1), exactly as saving them one
        // by one would have left the file.
        const std::string now = ReadBytes(path);
        const ProfileFile onDisk{std::string(now)};
        int m = 0;
        while (m <= begun && onDisk.read(kSection, Key(m)))
            ++m;
        ProfileFile expected{std::string(base)};
        for (int i = 0; i < m; ++i)
            expected.set(kSection, Key(i), Value(i));
        std::string scratch;
        if (now != expected.fileBytes(scratch) || m > begun) {
            ++corrupt;
            ADD_FAILURE() << "trial " << trial << ": " << now.size() << " bytes, not the old file with " << m
                          << " of the " << begun << " edits begun";
            continue;
        }
        lost.push_back(std::max(made - m, 0));
        if (m < made)
            oldestLostMs.push_back(static_cast<double>(killedAt - burst->madeAtNs[m]) / 1e6);
    }
    ::munmap(burst, sizeof(Burst));
    EXPECT_EQ(corrupt, 0);
    ASSERT_FALSE(lost.empty());
    std::sort(lost.begin(), lost.end());
    std::sort(oldestLostMs.begin(), oldestLostMs.end());
    const double worstAge = oldestLostMs.empty() ? 0 : oldestLostMs.back();
    std::printf("%d kills, %d corrupt; edits lost at a kill: median %d, most %d; the oldest lost edit was made "
                "%.1f ms (median) and %.1f ms (most) before the kill\n",
                kTrials, corrupt, lost[lost.size() / 2], lost.back(),
                oldestLostMs.empty() ? 0 : oldestLostMs[oldestLostMs.size() / 2], worstAge);
    // A writer that stops saving loses the whole burst; a save of this file
    // takes milliseconds.
    EXPECT_LT(worstAge, 1000.0);
}

} // namespace
