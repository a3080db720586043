// Saves in the background: the order of edits on disk, the group of edits
// one save takes, failed saves kept for the next try, and another program's
// save in between.

#include "profile/Profile.h"
#include "profile/ProfileCache.h"
#include "profile/ProfileFile.h"
#include "profile/ProfileSaving.h"
#include "support/BlockedFolder.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

using namespace qorv;
using test::BlockedFolder;
using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;

struct KeyValue {
    std::string section, key, value;
};

// Edits of every kind a recorder makes: new keys, new sections, a key set
// again, values in Shift_JIS, and a character that Shift_JIS cannot hold.
std::vector<KeyValue> SomeEdits(int count, const std::string& tag)
{
    std::vector<KeyValue> edits;
    for (int i = 0; i < count; ++i) {
        const std::string section = "52:37:45-" + std::to_string(1 + i % 3);
        switch (i % 4) {
        case 0: edits.push_back({section, "T" + std::to_string(i), tag + "00:0" + std::to_string(i % 10) + ":10"}); break;
        case 1: edits.push_back({section, "S0-" + std::to_string(i), "表" + tag + std::to_string(i)}); break;
        case 2: edits.push_back({"52:37:45", "Title", tag + "ディスク " + std::to_string(i) + " 😀"}); break;
        default: edits.push_back({"new-" + tag + std::to_string(i), "W0", "歌" + std::to_string(i)}); break;
        }
    }
    return edits;
}

// The bytes of the file after each prefix of the edits, as Immediate saves
// would have left it: [0] is the file before any.
std::vector<std::string> PrefixFiles(const std::string& initial, const std::vector<KeyValue>& edits)
{
    ProfileFile model{std::string(initial)};
    std::string scratch;
    std::vector<std::string> prefixes{std::string(model.fileBytes(scratch))};
    for (const KeyValue& edit : edits) {
        model.set(edit.section, edit.key, edit.value);
        prefixes.emplace_back(model.fileBytes(scratch));
    }
    return prefixes;
}

// The writer thread back on, every mode back to Immediate, no hook, after
// each test: the tests of a binary may share one process.
class BackgroundSaves : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetBeforeSaveHookForTesting(nullptr);
        UseManualSavesForTesting(false);
        for (const std::string& path : paths_)
            SetSaveMode(path, SaveMode::Immediate);
    }
    std::string background(const std::string& path)
    {
        paths_.push_back(path);
        SetSaveMode(path, SaveMode::Background);
        return path;
    }

private:
    std::vector<std::string> paths_;
};

const std::string kInitial = "; kept as it is\r\n[52:37:45]\r\nTitle=old\r\n[52:37:45-1]\r\nW0=\x95\x5C\r\nT0=00:01:00\r\n";

// Many edits, a slow save in progress, then more edits: the file on disk is
// only ever one of the prefixes, reads see every edit at once, the edits
// made during the save go into the next one, and after a flush the file is
// the cache's.
TEST_F(BackgroundSaves, DiskShowsOnlyAPrefixOfTheEditsInOrder)
{
    ScratchFolder folder;
    const std::string path = background(folder.file("qorv.qlt"));
    WriteBytes(path, kInitial);
    const std::vector<KeyValue> edits = SomeEdits(60, "a");
    const std::vector<std::string> prefixes = PrefixFiles(kInitial, edits);
    UseManualSavesForTesting(true);

    std::mutex mutex;
    std::condition_variable changed;
    int savesStarted = 0;
    bool release = false;
    SetBeforeSaveHookForTesting([&](const std::string&) {
        std::unique_lock lock(mutex);
        ++savesStarted;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    });

    const std::size_t firstGroup = 40;
    for (std::size_t i = 0; i < firstGroup; ++i) {
        ASSERT_TRUE(WriteIniString(edits[i].section, edits[i].key, edits[i].value, path));
        EXPECT_EQ(ReadIniString(edits[i].section, edits[i].key, "", path),
                  ProfileFile(std::string(prefixes[i + 1])).read(edits[i].section, edits[i].key).value_or("?"))
            << "a read sees its write at once: " << edits[i].key;
    }
    EXPECT_EQ(ReadBytes(path), prefixes[0]) << "nothing is saved before the writer runs";
    EXPECT_EQ(PendingIniEdits(path), firstGroup);

    std::thread save([] { RunPendingSavesForTesting(); });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return savesStarted == 1; });
    }
    // The save of the first group is under way: more edits, each read back
    // at once, and the file on disk still the old one.
    for (std::size_t i = firstGroup; i < edits.size(); ++i) {
        ASSERT_TRUE(WriteIniString(edits[i].section, edits[i].key, edits[i].value, path));
        EXPECT_EQ(ReadBytes(path), prefixes[0]);
    }
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    save.join();
    EXPECT_EQ(ReadBytes(path), prefixes[firstGroup]) << "the first save holds exactly the edits made before it";
    EXPECT_EQ(PendingIniEdits(path), edits.size() - firstGroup);

    // The writer thread again: a flush waits for the rest, in one more save.
    UseManualSavesForTesting(false);
    std::string error;
    ASSERT_TRUE(FlushIniFile(path, std::chrono::seconds(10), error)) << error;
    EXPECT_EQ(ReadBytes(path), prefixes.back());
    EXPECT_EQ(savesStarted, 2) << "edits made during a save go into the next one, together";
    EXPECT_EQ(PendingIniEdits(path), 0u);
    const ProfileFile onDisk(ReadBytes(path));
    for (const KeyValue& edit : edits)
        EXPECT_EQ(ReadIniString(edit.section, edit.key, "", path), onDisk.read(edit.section, edit.key).value_or("?"))
            << edit.section << " " << edit.key;
    EXPECT_EQ(ReadIniString("52:37:45", "Title", "", path), "aディスク 58 ?") << "reads show what the file holds";
}

// With manual saves only a save in progress can still come: a flush of edits
// that none holds says so at once instead of waiting out its timeout, with
// or without a save running.
TEST_F(BackgroundSaves, AFlushThatNoSaveCanAnswerReturnsAtOnceWithAReason)
{
    ScratchFolder folder;
    const std::string path = background(folder.file("qorv.qlt"));
    WriteBytes(path, kInitial);
    UseManualSavesForTesting(true);

    std::mutex mutex;
    std::condition_variable changed;
    bool saving = false;
    bool release = false;
    SetBeforeSaveHookForTesting([&](const std::string&) {
        std::unique_lock lock(mutex);
        saving = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    });
    const auto flushAnswersAtOnce = [&](const char* when) {
        // On a thread of its own that owns what it uses: one that hangs
        // fails the test rather than holding it for the hour.
        auto answer = std::make_shared<std::promise<std::pair<bool, std::string>>>();
        auto flush = answer->get_future();
        std::thread([answer, path] {
            std::string error;
            const bool flushed = FlushIniFile(path, std::chrono::hours(1), error);
            answer->set_value({flushed, error});
        }).detach();
        ASSERT_EQ(flush.wait_for(std::chrono::seconds(60)), std::future_status::ready) << when << ": it waits";
        const auto [flushed, error] = flush.get();
        EXPECT_FALSE(flushed) << when;
        EXPECT_NE(error.find("manual"), std::string::npos) << when << ": " << error;
    };

    ASSERT_TRUE(WriteIniString("52:37:45-1", "T1", "00:02:00", path));
    flushAnswersAtOnce("no save running");
    std::thread save([] { RunPendingSavesForTesting(); });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return saving; });
    }
    ASSERT_TRUE(WriteIniString("52:37:45-1", "T2", "00:03:00", path));
    flushAnswersAtOnce("a save running that holds only the first edit");
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    save.join();
    EXPECT_EQ(PendingIniEdits(path), 1u);
    // The writer thread again: the flush now waits for the second edit.
    UseManualSavesForTesting(false);
    std::string error;
    EXPECT_TRUE(FlushIniFile(path, std::chrono::seconds(10), error)) << error;
    EXPECT_EQ(PendingIniEdits(path), 0u);
}

// A save that fails keeps every edit pending and tells the listeners; once
// the folder takes files again, the next save writes them all, in order.
TEST_F(BackgroundSaves, AFailedSaveKeepsTheEditsForTheNextTry)
{
    ScratchFolder folder;
    BlockedFolder data(folder.path(), "qorv.qlt");
    WriteBytes(data.target(), kInitial);
    const std::string path = background(data.link());
    ASSERT_EQ(ReadIniString("52:37:45", "Title", "", path), "old");

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<SaveReport> reports;
    const std::uint64_t listener = AddSaveListener([&](const SaveReport& report) {
        std::lock_guard lock(mutex);
        reports.push_back(report);
        changed.notify_all();
    });

    data.block();
    const std::vector<KeyValue> edits = SomeEdits(12, "b");
    for (const KeyValue& edit : edits)
        ASSERT_TRUE(WriteIniString(edit.section, edit.key, edit.value, path)) << LastWriteIniError();
    std::string error;
    EXPECT_FALSE(FlushIniFile(path, std::chrono::seconds(10), error));
    EXPECT_FALSE(error.empty());
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return !reports.empty(); }));
        EXPECT_FALSE(reports.front().saved);
        EXPECT_EQ(reports.front().filePath, path);
        EXPECT_FALSE(reports.front().error.empty());
        EXPECT_GT(reports.front().pendingEdits, 0u);
    }
    EXPECT_EQ(PendingIniEdits(path), edits.size()) << "a failed save drops nothing";
    for (const KeyValue& edit : edits)
        EXPECT_NE(ReadIniString(edit.section, edit.key, "", path), "") << "reads still see " << edit.key;

    // Nobody asks: the writer tries again by itself, after a pause (which
    // grows with each failure, up to 8 s: the report of the save that
    // succeeds is the event to wait for). Until then the old file stands.
    EXPECT_EQ(ReadBytes(data.blockedTarget()), kInitial);
    data.unblock();
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return reports.back().saved; }));
        EXPECT_EQ(reports.back().pendingEdits, 0u);
    }
    EXPECT_EQ(ReadBytes(data.target()), PrefixFiles(kInitial, edits).back());
    EXPECT_EQ(PendingIniEdits(path), 0u);
    RemoveSaveListener(listener);
}

// Another program saves the file while our edits wait: the next save puts
// them on top of its text (under the writers' lock), and reads see both.
TEST_F(BackgroundSaves, AnotherProgramsSaveIsKeptUnderOurEdits)
{
    ScratchFolder folder;
    const std::string path = background(folder.file("qorv.qlt"));
    WriteBytes(path, kInitial);
    ASSERT_TRUE(WriteIniString("52:37:45-1", "T1", "00:02:00", path));
    std::string error;
    ASSERT_TRUE(FlushIniFile(path, std::chrono::seconds(10), error)) << error;

    UseManualSavesForTesting(true);
    ASSERT_TRUE(WriteIniString("52:37:45-1", "T2", "00:03:00", path));
    // The other program: a new file renamed over ours.
    const std::string theirs = ReadBytes(path) + "[other]\r\nk=theirs\r\n";
    WriteBytes(folder.file("new"), theirs);
    std::filesystem::rename(folder.file("new"), path);
    EXPECT_EQ(ReadIniString("other", "k", "", path), "theirs");
    EXPECT_EQ(ReadIniString("52:37:45-1", "T2", "", path), "00:03:00") << "our pending edit stays in view";

    RunPendingSavesForTesting();
    ProfileFile expected{std::string(theirs)};
    expected.set("52:37:45-1", "T2", "00:03:00");
    std::string scratch;
    EXPECT_EQ(ReadBytes(path), expected.fileBytes(scratch));
    EXPECT_EQ(ReadIniString("other", "k", "", path), "theirs");
    EXPECT_EQ(ReadIniString("52:37:45-1", "T1", "", path), "00:02:00");
}

} // namespace

namespace {

// A file read ahead on its own thread reads as the file, at once after the
// call as later; a missing one as missing; and writes go on as usual.
TEST(PreloadIniFile, ReadsAsTheFileWhetherReadyOrNot)
{
    ScratchFolder folder;
    const std::string path = folder.file("qorv.qlt");
    WriteBytes(path, kInitial);
    PreloadIniFile(path);
    EXPECT_EQ(ReadIniString("52:37:45", "Title", "", path), "old");
    PreloadIniFile(path); // cached already: nothing to do
    ASSERT_TRUE(WriteIniString("52:37:45", "Title", "new", path)) << LastWriteIniError();
    EXPECT_EQ(ReadIniString("52:37:45", "Title", "", path), "new");

    const std::string missing = folder.file("none.qlt");
    PreloadIniFile(missing);
    EXPECT_EQ(ReadIniString("s", "k", "default", missing), "default");
    ASSERT_TRUE(WriteIniString("s", "k", "v", missing));
    EXPECT_EQ(ReadBytes(missing), "[s]\r\nk=v\r\n");
}

} // namespace
