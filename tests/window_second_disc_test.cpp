// A second disc of the same length in the window: it shows none of the first
// disc's titles or lyrics, and timing it leaves the first disc's bytes as
// they were.

#include "profile/Profile.h"
#include "profile/ProfileSaving.h"
#include "support/FileBytes.h"
#include "support/RecorderRig.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>

namespace {

using qorv::FormMain;
using qorv::test::ReadBytes;
using qorv::test::WriteBytes;

const std::string kFirst = "eYbj_qroXrIZ_aBKwoZ6fr6IsJg-";
const std::string kSecond = "ESDR._ZPipfy_17AyxzZBEHqZvA-";

class SecondDisc : public qorv::test::RecorderRig {};

TEST_F(SecondDisc, ShowsNoneOfTheFirstDiscsLyricsAndTimingLeavesTheirBytes)
{
    // The first disc of length 52:37:45 owns the plain sections.
    const std::string first = "[52:37:45]\r\nDiscId=" + kFirst + "\r\nTitle=First album\r\n"
                              "[52:37:45-1]\r\nTitle=First song\r\nW0=first line\r\nT0=00:01:00\r\n";
    WriteBytes(lyricsFile(), first);

    device.setDiscIds({kSecond, "0c000703", ""});
    FormMain& w = start();
    EXPECT_EQ(w.discSections().disc, "52:37:45 ESDR._ZP");
    EXPECT_EQ(w.text3()->text(), QString());
    EXPECT_EQ(w.text2(0)->text(), QString());
    EXPECT_EQ(w.commandMusicList(0)->text(), QStringLiteral("1"));
    EXPECT_FALSE(w.caption().contains(QStringLiteral("First")));

    // Played and timed: no line of the first disc shows, and the presses go
    // to the second disc's own track section.
    run({{"01:00:00:10", Do::Play}, {"01:00:01:10", Do::Nothing}});
    EXPECT_EQ(w.labelKashiBlack()->text(), QString());
    run({{"01:00:02:00", Do::Enter}, {"01:00:02:10", Do::Space}, {"01:00:03:00", Do::Enter}});
    w.text3()->setText(QStringLiteral("Second album"));
    w.command2()->click(); // タイトル登録

    std::string error;
    ASSERT_TRUE(qorv::FlushIniFile(lyricsFile(), std::chrono::seconds(10), error)) << error;
    const std::string after = ReadBytes(lyricsFile());
    EXPECT_EQ(after.substr(0, first.size()), first) << "the first disc's bytes stay as they were";
    EXPECT_EQ(qorv::ReadIniString("52:37:45 ESDR._ZP", "DiscId", "", lyricsFile()), kSecond);
    EXPECT_EQ(qorv::ReadIniString("52:37:45 ESDR._ZP", "Title", "", lyricsFile()), "Second album");
    EXPECT_EQ(qorv::ReadIniString("52:37:45 ESDR._ZP-1", "T0", "", lyricsFile()), "00:02:00");
    EXPECT_EQ(qorv::ReadIniString("52:37:45-1", "T0", "", lyricsFile()), "00:01:00");
}

TEST_F(SecondDisc, TheFirstDiscStillReadsItsOwnAndTheOlderProgramsKey)
{
    const std::string first = "[52:37:45]\r\nDiscId=" + kFirst + "\r\nTitle=First album\r\n"
                              "[52:37:45-1]\r\nTitle=First song\r\n";
    WriteBytes(lyricsFile(), first);
    device.setDiscIds({kFirst, "0e004803", ""});
    FormMain& w = start();
    EXPECT_EQ(w.discSections().disc, "52:37:45");
    EXPECT_EQ(w.text3()->text(), QStringLiteral("First album"));
    EXPECT_EQ(w.commandMusicList(0)->text(), QStringLiteral("First song"));
}

} // namespace
