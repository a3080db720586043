// The rule that chooses a disc's sections in the lyrics data file: the plain
// length key for the first disc of a length, sections of its own for another
// disc of that length, an old file's section taken by the first disc that
// opens it.

#include "identity/DiscSections.h"
#include "profile/Profile.h"
#include "support/FileBytes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace {

using qorv::ChooseDiscSections;
using qorv::DiscIdentity;
using qorv::test::ReadBytes;
using qorv::test::WriteBytes;

const std::string kKey = "01:12:53";
const std::string kOurs = "eYbj_qroXrIZ_aBKwoZ6fr6IsJg-";
const std::string kOther = "ESDR._ZPipfy_17AyxzZBEHqZvA-";
const std::string kThird = "eYbj_qroAAAAAAAAAAAAAAAAAAA-"; // shares our first 8 characters

TEST(DiscSections, ChoosesByTheDiscIdsTheFileRecords)
{
    struct Case {
        const char* name;
        std::string file;
        DiscIdentity disc;
        std::string expected;
    };
    const Case cases[] = {
        {"a new file: the plain key", "", {kKey, kOurs, 3}, kKey},
        {"no ID: the plain key, whoever owns it", "[01:12:53]\r\nDiscId=" + kOther + "\r\n", {kKey, "", 3}, kKey},
        {"our plain section", "[01:12:53]\r\nDiscId=" + kOurs + "\r\nTitle=A\r\n", {kKey, kOurs, 3}, kKey},
        {"an old file's section, no DiscId: taken", "[01:12:53]\r\nTitle=old\r\n", {kKey, kOurs, 3}, kKey},
        {"another disc's: sections of our own", "[01:12:53]\r\nDiscId=" + kOther + "\r\n", {kKey, kOurs, 3},
         kKey + " eYbj_qro"},
        {"the DiscId key is found without case", "[01:12:53]\r\ndiscid=" + kOther + "\r\n", {kKey, kOurs, 3},
         kKey + " eYbj_qro"},
        {"our own beside another's", "[01:12:53]\r\nDiscId=" + kOther + "\r\n[01:12:53 eYbj_qro]\r\nDiscId=" + kOurs + "\r\n",
         {kKey, kOurs, 3}, kKey + " eYbj_qro"},
        {"our own while the plain one has been given away", "[01:12:53]\r\nTitle=old\r\n[01:12:53 eYbj_qro]\r\nDiscId=" + kOurs + "\r\n",
         {kKey, kOurs, 3}, kKey + " eYbj_qro"},
        {"the short name another's too: the whole ID",
         "[01:12:53]\r\nDiscId=" + kOther + "\r\n[01:12:53 eYbj_qro]\r\nDiscId=" + kThird + "\r\n", {kKey, kOurs, 3},
         kKey + " " + kOurs},
        {"no disc: the length key's 8 NULs", "", {std::string(8, '\0'), "", 0}, std::string(8, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::string file = dir.filePath(QStringLiteral("qorv.qlt")).toStdString();
        if (!c.file.empty())
            WriteBytes(file, c.file);
        const qorv::DiscSections sections = ChooseDiscSections(file, c.disc);
        EXPECT_EQ(sections.disc, c.expected);
        EXPECT_EQ(sections.track(2), c.expected + "-2");
        EXPECT_EQ(ReadBytes(file), c.file) << "choosing only reads";
    }
}

TEST(DiscSections, OpeningTakesOnlyAnOldFilesDataAndSavingClaimsOnce)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath(QStringLiteral("qorv.qlt")).toStdString();
    const DiscIdentity disc{kKey, kOurs, 3};

    // Nothing stored: opening writes nothing; the first save claims the plain key.
    qorv::DiscSections sections = qorv::OpenDiscSections(file, disc);
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_TRUE(qorv::ClaimDiscSections(sections, file));
    const std::string claimed = ReadBytes(file);
    EXPECT_EQ(claimed, "[01:12:53]\r\nDiscId=" + kOurs + "\r\n");
    ASSERT_TRUE(qorv::ClaimDiscSections(sections, file));
    EXPECT_EQ(ReadBytes(file), claimed) << "claimed once";

    // An old file with a track's lyrics only: the first disc to open it takes it.
    const std::string old = "[01:12:53-3]\r\nW0=old line\r\n";
    WriteBytes(file, old);
    sections = qorv::OpenDiscSections(file, disc);
    EXPECT_EQ(sections.disc, kKey);
    EXPECT_EQ(ReadBytes(file), old + "[01:12:53]\r\nDiscId=" + kOurs + "\r\n");
    // Another disc of the length then keeps apart.
    EXPECT_EQ(qorv::OpenDiscSections(file, {kKey, kOther, 2}).disc, kKey + " ESDR._ZP");
}

} // namespace
