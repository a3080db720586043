// Titles from the disc (a sheet's TITLE lines here; CD-Text from a drive
// takes the same road) show where the lyrics data file has none: on the track
// buttons, in the title boxes, in the caption at the start-up and at a track
// start, and on the sing-along view's break screen. Nothing is written until
// タイトル登録.

#include "disc/DeviceFactory.h"
#include "profile/Profile.h"
#include "support/DiscImage.h"
#include "support/FileBytes.h"
#include "support/WindowFixture.h"
#include "view/SingAlongMenu.h"
#include "view/SingAlongWindow.h"

#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>

using namespace qorv;

namespace {

// The same string names the sections of the lyrics data file: the disc's title is stored under
// [00:03:74] and track 1's under [00:03:74-1].
const std::string kKey = "00:03:74";

class DiscTextTitles : public test::WindowFixture {
protected:
    // The text of a two-track image under `sheet`.
    DiscText sheetText(const std::string& sheet)
    {
        const std::string folder = directory.path().toStdString();
        test::ImageLayout layout;
        layout.tracks = {{150, 0, true}, {150, 0, true}};
        // The image supplies the audio file disc.bin. The sheet written next lies in the same
        // folder, because its FILE line names disc.bin without a path.
        test::WriteDiscImage(folder, "disc", layout);
        // Binary mode and no conversion, so the sheet's bytes reach the reader just as the test
        // spelled them, in Shift_JIS or UTF-8.
        std::ofstream(folder + "/titled.cue", std::ios::binary) << sheet;
        std::string error;
        const std::shared_ptr<Disc> disc = OpenImageDisc(folder + "/titled.cue", error);
        EXPECT_TRUE(disc) << error;
        // A disc that fails to open is recorded as a failure above, and the empty text lets the
        // caller go on without a null disc.
        return disc ? disc->text() : DiscText {};
    }
};

// %1 stands for track 1's title. Track 2 has no TITLE line, so its box must stay empty, and it
// starts at 00:02:00, which is the 150 sectors of track 1.
const std::string kTracks = "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    TITLE \"%1\"\n    INDEX 01 00:00:00\n"
                            "  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n";

std::string withTitles(const std::string& disc, const std::string& track1)
{
    std::string tracks = kTracks;
    // The 2 is the length of "%1". The mark must be in the template, since replace throws when
    // find returns npos.
    tracks.replace(tracks.find("%1"), 2, track1);
    // The disc's TITLE stands before the first TRACK line, which is what makes it the title of the
    // disc and not of a track.
    return "TITLE \"" + disc + "\"\n" + tracks;
}

TEST_F(DiscTextTitles, ShiftJisAndUtf8SheetTitlesShowWhereNoneIsStoredAndNothingIsWritten)
{
    const struct {
        const char* name;
        std::string sheet;
    } cases[] = {
        {"Shift_JIS", withTitles("\x96\xE9\x96\xBE\x82\xAF", "\x83\x5C\x83\x8D")}, // 夜明け, ソロ
        {"UTF-8", withTitles("夜明け", "ソロ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(lyricsFile());
        device.insertDisc(2, kKey);
        FormMain& w = open();
        w.setDiscText(sheetText(c.sheet));
        EXPECT_EQ(w.text3()->text(), QStringLiteral("夜明け"));
        EXPECT_EQ(w.text2(0)->text(), QStringLiteral("ソロ"));
        EXPECT_EQ(w.text2(1)->text(), QString());
        EXPECT_EQ(w.commandMusicList(0)->text(), QStringLiteral("ソロ"));
        EXPECT_EQ(w.commandMusicList(1)->text(), QStringLiteral("2")); // the sheet names no title
        EXPECT_EQ(w.caption(), QStringLiteral("夜明け Support System"));
        // At a track start the caption names the track and the disc.
        device.setPosition("01:00:00:10");
        w.timer1Tick();
        EXPECT_EQ(w.caption(), QStringLiteral("ソロ - 夜明け Support System"));
        device.setPosition("02:00:00:10");
        w.timer1Tick();
        EXPECT_EQ(w.caption(), QStringLiteral("2"));
        EXPECT_FALSE(std::filesystem::exists(lyricsFile())) << "nothing is written before タイトル登録";
    }
    // タイトル登録 stores what the boxes show.
    window->command2()->click();
    EXPECT_EQ(ReadIniString(kKey, "Title", "", lyricsFile()), "夜明け");
    EXPECT_EQ(ReadIniString(kKey + "-1", "Title", "", lyricsFile()), "ソロ");
    EXPECT_EQ(window->commandMusicList(0)->text(), QStringLiteral("ソロ"));
}

TEST_F(DiscTextTitles, AStoredTitleWinsOverTheDiscs)
{
    ASSERT_TRUE(WriteIniString(kKey, "Title", "stored disc", lyricsFile()));
    ASSERT_TRUE(WriteIniString(kKey + "-1", "Title", "stored track", lyricsFile()));
    device.insertDisc(2, kKey);
    FormMain& w = open();
    w.setDiscText(sheetText(withTitles("夜明け", "ソロ")));
    EXPECT_EQ(w.text3()->text(), QStringLiteral("stored disc"));
    EXPECT_EQ(w.text2(0)->text(), QStringLiteral("stored track"));
    EXPECT_EQ(w.commandMusicList(0)->text(), QStringLiteral("stored track"));
    EXPECT_EQ(w.caption(), QStringLiteral("stored disc Support System"));
    device.setPosition("01:00:00:10");
    w.timer1Tick();
    EXPECT_EQ(w.caption(), QStringLiteral("stored track - stored disc Support System"));
}

// The break before a track's first line shows the track's title: the disc's
// own where none is stored.
TEST_F(DiscTextTitles, TheSingAlongBreakShowsTheDiscsTitle)
{
    ASSERT_TRUE(WriteIniString(kKey + "-1", "T0", "00:10:00", lyricsFile()));
    ASSERT_TRUE(WriteIniString(kKey + "-1", "W0", "あいう", lyricsFile()));
    device.insertDisc(2, kKey);
    device.setReply("status cdaudio mode", "playing");
    FormMain& w = open();
    w.timer1()->stop();
    w.setDiscText(sheetText(withTitles("夜明け", "ソロ")));
    auto* menu = new SingAlongMenu(w, cd);
    device.setPosition("01:00:01:00");
    SingAlongWindow& view = menu->view();
    view.tick();
    EXPECT_TRUE(view.frame().showBreak);
    EXPECT_EQ(view.frame().title, "ソロ");
}

} // namespace
