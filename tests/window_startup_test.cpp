/*
 * Starts the main window against a fake CD device with settings and title files, then checks what
 * start-up, shutdown and the about box leave behind. Discs and stored entries have to be in place
 * before open(), because the window reads them while it comes up. The fake device records the
 * commands it is sent, and comparing that whole list fixes both their order and their number. The
 * shutdown tests clear the list after start-up and also count how often the program is told to
 * end.
 */
#include "profile/Profile.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

using namespace std::string_literals;
using qorv::FormMain;

namespace {

// Names the disc's section in the title file; a track's section adds a dash and its number counted
// from 1, as in 52:37:45-5.
const std::string kKey = "52:37:45";

class StartUp : public qorv::test::WindowFixture {};

TEST_F(StartUp, TwelveTracksWithoutTitlesShowTwelveNumberedSlots)
{
    device.insertDisc(12, kKey);
    FormMain& w = open();
    EXPECT_EQ(device.commands(), (std::vector<std::string>{"open cdaudio", "set cdaudio time format tmsf",
                                                           "status cdaudio number of tracks",
                                                           "status cdaudio length"}));
    EXPECT_EQ(w.lastTrackIndex(), 11);
    EXPECT_EQ(w.discKey(), kKey);
    for (int i = 0; i < qorv::kTrackSlots; ++i) {
        // Tracks 1 to 12 sit in slots 0 to 11; the rest must be hidden and blank. isHidden() reads
        // the widget's own state, so it works whether or not the window is on screen.
        const bool used = i < 12;
        EXPECT_EQ(!w.commandMusicList(i)->isHidden(), used) << i;
        EXPECT_EQ(!w.text2(i)->isHidden(), used) << i;
        EXPECT_EQ(w.commandMusicList(i)->text(), used ? QString::number(i + 1) : QString()) << i;
        EXPECT_EQ(w.text2(i)->text(), QString()) << i;
    }
    // With no disc title, the leading space of the suffix remains.
    EXPECT_EQ(w.caption(), QStringLiteral(" Support System"));
    EXPECT_EQ(w.text3()->text(), QString());
    EXPECT_FALSE(w.lineNo().isSet());
    EXPECT_FALSE(w.charNo().isSet());
}

TEST_F(StartUp, StoredTitlesFillSlotsCaptionAndEditBoxes)
{
    device.insertDisc(12, kKey);
    ASSERT_TRUE(qorv::WriteIniString(kKey, "Title", "夜明けのアルバム", lyricsFile()));
    ASSERT_TRUE(qorv::WriteIniString(kKey + "-5", "Title", "五曲目の歌", lyricsFile()));
    // Belongs to a different disc key and must not turn up in slot 0, which is checked below for
    // its plain number.
    ASSERT_TRUE(qorv::WriteIniString("00:00:01-1", "Title", "other disc", lyricsFile()));
    FormMain& w = open();
    EXPECT_EQ(w.caption(), QStringLiteral("夜明けのアルバム Support System"));
    EXPECT_EQ(w.windowTitle(), w.caption());
    EXPECT_EQ(w.text3()->text(), QStringLiteral("夜明けのアルバム"));
    EXPECT_EQ(w.commandMusicList(4)->text(), QStringLiteral("五曲目の歌"));
    EXPECT_EQ(w.text2(4)->text(), QStringLiteral("五曲目の歌"));
    // The slots next to the titled one and at both ends of the disc, to catch a title landing one
    // slot off.
    for (int i : {0, 3, 5, 11}) {
        EXPECT_EQ(w.commandMusicList(i)->text(), QString::number(i + 1)) << i;
        EXPECT_EQ(w.text2(i)->text(), QString()) << i;
    }
}

// Qt reads "[*]" in a window title as the place of its modified marker and "&" in a button text as
// a shortcut mark. Both need escaping to appear on screen as typed.
TEST_F(StartUp, TitlesShowTheirMarksAsTyped)
{
    device.insertDisc(2, kKey);
    ASSERT_TRUE(qorv::WriteIniString(kKey, "Title", "Best [*] Hits", lyricsFile()));
    ASSERT_TRUE(qorv::WriteIniString(kKey + "-2", "Title", "Rock & Roll", lyricsFile()));
    FormMain& w = open();
    EXPECT_EQ(w.caption(), QStringLiteral("Best [*] Hits Support System"));
    // Also creates the native window, without which windowHandle() would be null.
    w.show(); // the title the window system gets
    EXPECT_EQ(w.windowHandle()->title(), QStringLiteral("Best [*] Hits Support System"));
    // "&&" shows as "&", with no keyboard shortcut.
    EXPECT_EQ(w.commandMusicList(1)->text(), QStringLiteral("Rock && Roll"));
    EXPECT_EQ(w.text2(1)->text(), QStringLiteral("Rock & Roll"));
}

TEST_F(StartUp, TickIntervalFromTheSettingsFile)
{
    struct Case {
        const char* stored; // nullptr: no settings file
        int interval;
    };
    // 1 and 60000 are the ends of the accepted range, and blanks around a number are dropped. The
    // other stored texts fall back to 100; 60001 gives 100 too and not 60000, so a value out of
    // range is not clamped.
    const Case cases[] = {{nullptr, 100}, {"250", 250}, {" 300 ", 300}, {"1", 1},     {"60000", 60000},
                          {"0", 100},     {"60001", 100}, {"-5", 100},  {"2.5", 100}, {"abc", 100},
                          {"", 100},      {"250ms", 100}};
    for (const Case& c : cases) {
        // Clears what the pass before stored, so that the nullptr case holds wherever it stands in
        // the list.
        std::filesystem::remove(settingsFile());
        if (c.stored != nullptr) {
            ASSERT_TRUE(qorv::WriteIniString("Config", "TimerInterval", c.stored, settingsFile()));
        }
        device.insertDisc(3, kKey);
        FormMain& w = open();
        const std::string label = c.stored ? c.stored : "(no file)";
        EXPECT_EQ(w.timer1()->interval(), c.interval) << label;
        EXPECT_TRUE(w.timer1()->isActive()) << label;
        // The box shows the interval in use, not the stored text: for "abc" it reads 100.
        EXPECT_EQ(w.text1()->text(), QString::number(c.interval)) << label;
    }
}

// A failed open does not cut the start short: the same four commands go out as with a disc, and
// the window still comes up with its default interval.
TEST_F(StartUp, NoDiscComesUpArrangedForAnEmptyList)
{
    FormMain& w = open(); // every command fails: a drive with no disc
    EXPECT_EQ(device.commands(), (std::vector<std::string>{"open cdaudio", "set cdaudio time format tmsf",
                                                           "status cdaudio number of tracks",
                                                           "status cdaudio length"}));
    EXPECT_EQ(w.lastTrackIndex(), -1);
    EXPECT_EQ(w.discKey(), std::string(8, '\0'));
    EXPECT_EQ(w.caption(), QStringLiteral(" Support System"));
    EXPECT_EQ(w.text3()->text(), QString());
    for (int i = 0; i < qorv::kTrackSlots; ++i) {
        EXPECT_TRUE(w.commandMusicList(i)->isHidden()) << i;
        EXPECT_TRUE(w.text2(i)->isHidden()) << i;
    }
    // The formula for a full list, 375 * index + 120, also holds for a last index of -1: -375 +
    // 120 = -255. Adding 562.5 gives 307.5.
    EXPECT_FLOAT_EQ(static_cast<float>(w.twipsGeometry(w.commandPlay()).top()), -255.0f + 562.5f);
    EXPECT_EQ(w.timer1()->interval(), 100);
}

TEST_F(StartUp, NoDiscReadsTheTitleOfTheSectionWithTheEmptyName)
{
    ASSERT_TRUE(qorv::WriteIniString("", "Title", "no disc", lyricsFile()));
    FormMain& w = open();
    EXPECT_EQ(w.caption(), QStringLiteral("no disc Support System"));
    EXPECT_EQ(w.text3()->text(), QStringLiteral("no disc"));
}

TEST_F(StartUp, DiscOfMoreThanEighteenTracksFillsEverySlot)
{
    device.insertDisc(25, kKey);
    ASSERT_TRUE(qorv::WriteIniString(kKey + "-18", "Title", "eighteen", lyricsFile()));
    ASSERT_TRUE(qorv::WriteIniString(kKey + "-19", "Title", "nineteen", lyricsFile()));
    FormMain& w = open();
    // The track count is kept in full, 24 being the index of track 25, although there are 18
    // slots.
    EXPECT_EQ(w.lastTrackIndex(), 24);
    // Stops before slot 17, which shows its stored title instead of a number. The title of track
    // 19 has no slot to go to.
    for (int i = 0; i < qorv::kTrackSlots - 1; ++i)
        EXPECT_EQ(w.commandMusicList(i)->text(), QString::number(i + 1)) << i;
    EXPECT_EQ(w.commandMusicList(17)->text(), QStringLiteral("eighteen"));
    EXPECT_FALSE(w.commandMusicList(17)->isHidden());
    // Arranged below the last slot shown, as for 18 tracks.
    EXPECT_FLOAT_EQ(static_cast<float>(w.twipsGeometry(w.commandPlay()).top()), 375.0f * 17 + 120 + 562.5f);
}

// Starts a window with a disc and then empties the command list, so the lists compared in these
// tests hold shutdown commands alone.
class ShutDown : public qorv::test::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        device.insertDisc(2, kKey);
        open();
        device.clearCommands();
    }
};

TEST_F(ShutDown, ClosingStopsThenClosesTheDeviceAndEndsOnce)
{
    const std::vector<std::string> expected{"stop cdaudio", "close cdaudio"};
    EXPECT_TRUE(window->close());
    EXPECT_EQ(device.commands(), expected);
    EXPECT_EQ(endCalls, 1);
    // The timer must not go on ticking once the device is closed.
    EXPECT_FALSE(window->timer1()->isActive());

    window->close(); // a second close request ends nothing twice
    EXPECT_EQ(device.commands(), expected);
    EXPECT_EQ(endCalls, 1);
}

TEST_F(ShutDown, ExitMenuItemRunsTheSameSequence)
{
    window->m07()->trigger();
    EXPECT_EQ(device.commands(), (std::vector<std::string>{"stop cdaudio", "close cdaudio"}));
    EXPECT_EQ(endCalls, 1);
}

TEST_F(ShutDown, ShutsDownEvenWhenTheDeviceFails)
{
    // Without a reply the fake fails the command. The close must still be tried after a failed
    // stop, and the program must still end.
    device.removeReply("stop cdaudio");
    device.removeReply("close cdaudio");
    window->close();
    EXPECT_EQ(device.commands(), (std::vector<std::string>{"stop cdaudio", "close cdaudio"}));
    EXPECT_EQ(endCalls, 1);
}

class AboutBox : public qorv::test::WindowFixture {};

TEST_F(AboutBox, TitleThreeLinesAndOneOkButton)
{
    FormMain& w = open();
    // The box is built but not run, so it can be inspected without blocking.
    const std::unique_ptr<QMessageBox> box = w.createAboutBox();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Velmora Support System のバージョン情報"));
    // Character 13 is a carriage return; it separates the lines, and a check below rules out line
    // feeds.
    const QStringList lines = FormMain::aboutText().split(QChar(13));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Velmora Support System"));
    EXPECT_EQ(lines[1], QStringLiteral("Version 0.09"));
    EXPECT_FALSE(lines[2].trimmed().isEmpty());
    EXPECT_FALSE(FormMain::aboutText().contains(QLatin1Char('\n')));
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_TRUE(box->isModal());
}

TEST_F(AboutBox, HelpMenuItemOpensItModallyAndReturnsAfterOk)
{
    FormMain& w = open();
    QString seenTitle;
    // trigger() does not return until the box is closed, so the click is queued first; the zero
    // timer then fires inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seenTitle = box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        }
    });
    w.m02()->trigger();
    // An empty string here would mean that the box was not the active modal widget when the timer
    // fired.
    EXPECT_EQ(seenTitle, QStringLiteral("Velmora Support System のバージョン情報"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
