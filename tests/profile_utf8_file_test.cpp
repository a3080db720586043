// A lyrics data file saved as UTF-8 without a byte-order mark: found, and
// converted to Shift_JIS only when asked, the old file kept.

#include "profile/FileLock.h"
#include "profile/FileSave.h"
#include "profile/Profile.h"
#include "profile/Utf8DataFile.h"
#include "support/FileBytes.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

namespace {

using qorv::test::ReadBytes;
using qorv::test::ScratchFolder;
using qorv::test::WriteBytes;

// [52:37:45] Title=表示 / W0=ソ / W1=歌😀, as UTF-8 and as the Shift_JIS it becomes.
const std::string kUtf8 = "[52:37:45]\r\nTitle=\xE8\xA1\xA8\xE7\xA4\xBA\r\nW0=\xE3\x82\xBD\r\nW1=a\xF0\x9F\x98\x80?\r\n";
const std::string kShiftJis = "[52:37:45]\r\nTitle=\x95\x5C\x8E\xA6\r\nW0=\x83\x5C\r\nW1=a??\r\n";

TEST(Utf8DataFile, FoundOnlyWhereOnlyUtf8ExplainsTheBytes)
{
    const struct {
        const char* name;
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"UTF-8 without a mark", kUtf8, true},
        {"Shift_JIS", kShiftJis, false},
        {"pure ASCII", "[Config]\r\nTimerInterval=100\r\n", false},
        {"Shift_JIS and UTF-8 mixed", kShiftJis + kUtf8, false},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + kUtf8, false},
        {"empty", "", false},
        // Half-width katakana in Shift_JIS are bytes A1-DF, which are also UTF-8
        // continuation bytes; E3 A1 A1 is valid UTF-8 (U+3861) and valid
        // Shift_JIS: a file both read as is left alone.
        {"valid both ways", "W0=\xE3\xA1\xA1\r\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qorv::IsUtf8WithoutMark(c.bytes), c.utf8) << c.name;
}

// Another writer (the window's writer thread, another program) is saving a
// press: the conversion waits for its lock, then converts the file with the
// press in it; reads see the press too.
TEST(Utf8DataFile, ConversionWaitsForAWritersSaveAndKeepsIt)
{
    ScratchFolder folder;
    const std::string data = folder.file("qorv.qlt");
    WriteBytes(data, kUtf8);
    EXPECT_NE(qorv::ReadIniString("52:37:45", "Title", "", data), "表示") << "garbled before the conversion";
    std::string error;
    std::optional<qorv::FileLock> lock = qorv::FileLock::Take(data, error);
    ASSERT_TRUE(lock) << error;
    auto conversion = std::async(std::launch::async, [&] { return qorv::ConvertUtf8FileToShiftJis(data); });
    EXPECT_EQ(conversion.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "the conversion waits while another writer holds the lock";
    qorv::FileIdentity saved;
    ASSERT_TRUE(qorv::SaveFileAtomically(data, kUtf8 + "T0=00:01:00\r\n", saved, error)) << error;
    lock->renewStamp();
    lock.reset();

    const qorv::Utf8Conversion result = conversion.get();
    ASSERT_TRUE(result.converted) << result.error;
    EXPECT_EQ(ReadBytes(data), kShiftJis + "T0=00:01:00\r\n");
    EXPECT_EQ(ReadBytes(result.backupPath), kUtf8 + "T0=00:01:00\r\n");
    EXPECT_EQ(qorv::ReadIniString("52:37:45", "T0", "", data), "00:01:00");
    EXPECT_EQ(qorv::ReadIniString("52:37:45", "Title", "", data), "表示");
}

TEST(Utf8DataFile, ConversionKeepsTheOldFileAndListsTheLossyLines)
{
    ScratchFolder folder;
    const std::string data = folder.file("qorv.qlt");
    WriteBytes(data, kUtf8);

    const qorv::Utf8Conversion first = qorv::ConvertUtf8FileToShiftJis(data);
    ASSERT_TRUE(first.converted) << first.error;
    EXPECT_EQ(ReadBytes(data), kShiftJis);
    EXPECT_EQ(first.backupPath, data + ".utf8.bak");
    EXPECT_EQ(ReadBytes(first.backupPath), kUtf8);
    EXPECT_EQ(first.lossyLines, std::vector<std::size_t>{4});
    EXPECT_EQ(qorv::ReadIniString("52:37:45", "Title", "", data), "表示");

    // A Shift_JIS file is never converted.
    const qorv::Utf8Conversion again = qorv::ConvertUtf8FileToShiftJis(data);
    EXPECT_FALSE(again.converted);
    EXPECT_FALSE(again.error.empty());
    EXPECT_EQ(ReadBytes(data), kShiftJis);

    // Saved as UTF-8 once more, with other text: the first backup stays.
    const std::string edited = kUtf8 + "W2=x\r\n";
    WriteBytes(data, edited);
    const qorv::Utf8Conversion second = qorv::ConvertUtf8FileToShiftJis(data);
    ASSERT_TRUE(second.converted) << second.error;
    EXPECT_EQ(second.backupPath, data + ".utf8.bak.2");
    EXPECT_EQ(ReadBytes(data + ".utf8.bak"), kUtf8);
    EXPECT_EQ(ReadBytes(second.backupPath), edited);
    EXPECT_EQ(second.lossyLines, std::vector<std::size_t>{4});
}

TEST(Utf8DataFile, ProfileToolConverts)
{
    ScratchFolder folder;
    const std::string data = folder.file("qorv.qlt");
    WriteBytes(data, kUtf8);
    const auto converted = qorv::test::RunToolStreams("qorv-profile", {"convert", data});
    EXPECT_EQ(converted.exitCode, 0) << converted.err;
    EXPECT_NE(converted.out.find(data + ".utf8.bak"), std::string::npos) << converted.out;
    EXPECT_NE(converted.err.find("line 4 holds characters Shift_JIS cannot hold"), std::string::npos) << converted.err;
    EXPECT_EQ(ReadBytes(data), kShiftJis);

    const auto refused = qorv::test::RunToolStreams("qorv-profile", {"convert", data});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("left as it is"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadBytes(data), kShiftJis);
}

} // namespace
