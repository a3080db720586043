#include "profile/Profile.h"
#include "profile/ProgramDirectory.h"
#include "support/WindowFixture.h"
#include "window/SaveFailureNotice.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>

using qorv::FormMain;

namespace {

const std::string kKey = "52:37:45";

// The recorder over a three-track disc whose sections hold lyric lines.
class Recorder : public qorv::test::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        device.insertDisc(3, kKey, "01:00:00:00");
        for (int n = 0; n < 4; ++n)
            ASSERT_TRUE(qorv::WriteIniString(kKey + "-1", "W" + std::to_string(n), "一行目" + std::to_string(n),
                                             lyricsFile()));
        ASSERT_TRUE(qorv::WriteIniString(kKey + "-2", "W3", "二曲目の四行目", lyricsFile()));
    }

    std::string stored(int track, const std::string& key) const
    {
        return qorv::ReadIniString(kKey + "-" + std::to_string(track), key, "<missing>", lyricsFile());
    }
    int positionQueries() const
    {
        const auto& sent = device.commands();
        return static_cast<int>(std::count(sent.begin(), sent.end(), "status cdaudio position"));
    }
};

TEST_F(Recorder, PageSwitchWritesTheShownTimeAsTheNextLineStartAndPreviewsTheLine)
{
    FormMain& w = open();
    // The device has moved on since the last tick: the line takes the time shown.
    device.setPosition("01:00:13:10");
    w.labelNowTime()->setText(QStringLiteral("00:12:40"));
    device.clearCommands();

    w.commandPageKirikae()->click();
    EXPECT_EQ(stored(1, "T0"), "00:12:40");
    EXPECT_EQ(w.labelKashiBlue()->text(), QStringLiteral("一行目0"));
    EXPECT_EQ(positionQueries(), 1); // the track number only

    w.labelNowTime()->setText(QStringLiteral("00:15:02"));
    w.commandPageKirikae()->click();
    EXPECT_EQ(stored(1, "T1"), "00:15:02");
    EXPECT_EQ(stored(1, "T0"), "00:12:40");
    EXPECT_EQ(w.labelKashiBlue()->text(), QStringLiteral("一行目1"));
}

TEST_F(Recorder, PageNumberingGoesOnInTheNextTrack)
{
    FormMain& w = open();
    const char* times[] = {"00:10:00", "00:20:00", "00:30:00"};
    for (const char* time : times) {
        w.labelNowTime()->setText(QString::fromLatin1(time));
        w.commandPageKirikae()->click();
    }
    device.setPosition("02:00:04:00");
    w.labelNowTime()->setText(QStringLiteral("00:04:00"));
    w.commandPageKirikae()->click();

    EXPECT_EQ(stored(1, "T2"), "00:30:00");
    EXPECT_EQ(stored(1, "T3"), "<missing>");
    EXPECT_EQ(stored(2, "T0"), "<missing>");
    EXPECT_EQ(stored(2, "T3"), "00:04:00");
    EXPECT_EQ(w.labelKashiBlue()->text(), QStringLiteral("二曲目の四行目"));
}

TEST_F(Recorder, PageSwitchBeforeTheFirstTickTakesTheTimeFromTheDevice)
{
    FormMain& w = open();
    ASSERT_EQ(w.labelNowTime()->text(), QStringLiteral("NowTime"));
    device.setPosition("01:00:00:05");
    w.commandPageKirikae()->click();
    EXPECT_EQ(stored(1, "T0"), "00:00:05");
}

TEST_F(Recorder, CharacterAdvanceBeforeAnyLineWritesLineMinusOneWithItsOwnTimes)
{
    FormMain& w = open();
    ASSERT_FALSE(w.lineNo().isSet());
    // No line shown and no press yet: both count as line 0, so the count goes
    // on from CharNo (unset, 0): k starts at 1.
    const struct {
        const char* position;
        const char* key;
        const char* time;
    } presses[] = {{"01:00:01:00", "S-1-1", "00:01:00"},
                   {"01:00:01:40", "S-1-2", "00:01:40"},
                   {"01:00:02:10", "S-1-3", "00:02:10"}};
    for (const auto& press : presses) {
        device.setPosition(press.position);
        device.clearCommands();
        w.commandMojiOkuri()->click();
        EXPECT_EQ(stored(1, press.key), press.time) << press.key;
        EXPECT_EQ(positionQueries(), 2) << press.key; // track, then time
        EXPECT_EQ(w.labelKashiBlue()->text(), QString()) << press.key; // no line on screen
    }
    EXPECT_EQ(w.charNo(), qorv::Counter(3));
}

TEST_F(Recorder, CharacterAdvanceDuringLineTwoWritesItsKeysFromZeroWithEachPressTime)
{
    for (int n = 0; n < 3; ++n)
        ASSERT_TRUE(qorv::WriteIniString(kKey + "-1", "T" + std::to_string(n), "00:0" + std::to_string(n + 1) + ":00",
                                         lyricsFile()));
    ASSERT_TRUE(qorv::WriteIniString(kKey + "-1", "W2", "小鳥がうたう", lyricsFile()));
    FormMain& w = open();
    const auto tickAt = [&](const char* position) {
        device.setPosition(position);
        w.timer1Tick();
    };
    tickAt("01:00:00:10"); // track start
    tickAt("01:00:02:10"); // line 0
    tickAt("01:00:02:20"); // line 1
    ASSERT_EQ(w.lineNo(), qorv::Counter(2));
    device.setPosition("01:00:02:30");
    w.commandMojiOkuri()->click(); // a press while another line is on screen
    EXPECT_EQ(stored(1, "S1-0"), "00:02:30");
    tickAt("01:00:03:00"); // line 2
    ASSERT_EQ(w.lineNo(), qorv::Counter(3));

    const struct {
        const char* position;
        const char* key;
        const char* time;
    } presses[] = {{"01:00:03:10", "S2-0", "00:03:10"},
                   {"01:00:03:35", "S2-1", "00:03:35"},
                   {"01:00:04:02", "S2-2", "00:04:02"}};
    for (const auto& press : presses) {
        device.setPosition(press.position);
        w.commandMojiOkuri()->click();
        EXPECT_EQ(stored(1, press.key), press.time) << press.key;
        EXPECT_EQ(w.labelKashiBlue()->text(), QStringLiteral("小")) << press.key;
        w.timer1Tick(); // the clock runs between presses
    }
    EXPECT_EQ(stored(1, "S2-3"), "<missing>");
}

TEST_F(Recorder, FailedWriteShowsTheNoticeAndRecordingGoesOn)
{
    const std::filesystem::path folder = directory.filePath(QStringLiteral("later")).toStdString();
    FormMain& w = open(folder); // the program's folder is missing: nothing can be saved
    w.labelNowTime()->setText(QStringLiteral("00:10:00"));
    w.commandPageKirikae()->click();
    w.commandMojiOkuri()->click();
    EXPECT_TRUE(w.saveFailureNotice()->isVisibleTo(&w));
    EXPECT_TRUE(w.saveFailureNotice()->message().contains(QStringLiteral("qorv.qlt")));
    EXPECT_TRUE(w.timer1()->isActive());

    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string lyrics = qorv::ProfilePath(folder, qorv::kLyricsFileName);
    w.labelNowTime()->setText(QStringLiteral("00:20:00"));
    w.commandPageKirikae()->click();
    device.setPosition("01:00:21:00");
    w.commandMojiOkuri()->click();
    EXPECT_EQ(qorv::ReadIniString(kKey + "-1", "T1", "", lyrics), "00:20:00");
    EXPECT_EQ(qorv::ReadIniString(kKey + "-1", "S-1-2", "", lyrics), "00:21:00");
}

// The keys, with the window shown and active as a user has it.
class RecorderKeys : public Recorder {
protected:
    FormMain& openShown()
    {
        FormMain& w = open();
        w.show();
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        w.labelNowTime()->setText(QStringLiteral("00:12:40"));
        device.setPosition("01:00:12:50");
        return w;
    }
    static void press(QWidget* focus, Qt::Key key, bool autoRepeat = false)
    {
        QTest::simulateEvent(focus, true, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString(),
                             autoRepeat);
    }
    static void release(QWidget* focus, Qt::Key key)
    {
        QTest::simulateEvent(focus, false, key, Qt::NoModifier,
                             key == Qt::Key_Space ? QStringLiteral(" ") : QString(), false);
    }
};

TEST_F(RecorderKeys, KeysPressTheRecorderWhereverTheFocusIsButNeverTheFocusedButton)
{
    struct Case {
        const char* focus;
        Qt::Key key;
        const char* written; // the key stored, in track 1
        const char* value;
    };
    const Case cases[] = {
        {"CommandPlay", Qt::Key_Space, "S-1-1", "00:12:50"},
        {"CommandMusicList_0", Qt::Key_Space, "S-1-1", "00:12:50"},
        {"CommandMojiOkuri", Qt::Key_Space, "S-1-1", "00:12:50"},
        {"CommandPageKirikae", Qt::Key_Space, "S-1-1", "00:12:50"},
        {"Command2", Qt::Key_Return, "T0", "00:12:40"},
        {"CommandMusicList_2", Qt::Key_Return, "T0", "00:12:40"},
        {"CommandPlay", Qt::Key_Enter, "T0", "00:12:40"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(lyricsFile());
        FormMain& w = openShown();
        auto* focus = w.findChild<QPushButton*>(QString::fromLatin1(c.focus));
        ASSERT_NE(focus, nullptr) << c.focus;
        focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), focus) << c.focus;
        QSignalSpy clicked(focus, &QPushButton::clicked);

        press(focus, c.key);
        release(focus, c.key);
        EXPECT_EQ(stored(1, c.written), c.value) << c.focus << " " << c.written;
        EXPECT_EQ(clicked.count(), 0) << c.focus;
        EXPECT_EQ(qorv::ReadIniString(kKey + "-1", c.key == Qt::Key_Space ? "T0" : "S-1-1", "<none>", lyricsFile()),
                  "<none>")
            << c.focus << ": one key, one recorder action";
    }
    // The buttons say which key presses them.
    EXPECT_TRUE(window->commandPageKirikae()->toolTip().contains(QStringLiteral("Enter")));
    EXPECT_TRUE(window->commandMojiOkuri()->toolTip().contains(QStringLiteral("Space")));
}

TEST_F(RecorderKeys, HeldKeyRecordsOnce)
{
    FormMain& w = openShown();
    QWidget* focus = w.commandPlay();
    focus->setFocus();
    press(focus, Qt::Key_Space);
    for (int i = 0; i < 5; ++i)
        press(focus, Qt::Key_Space, true);
    release(focus, Qt::Key_Space);
    press(focus, Qt::Key_Return);
    for (int i = 0; i < 5; ++i)
        press(focus, Qt::Key_Return, true);
    release(focus, Qt::Key_Return);

    EXPECT_EQ(stored(1, "S-1-1"), "00:12:50");
    EXPECT_EQ(stored(1, "S-1-2"), "<missing>");
    EXPECT_EQ(stored(1, "T0"), "00:12:40");
    EXPECT_EQ(stored(1, "T1"), "<missing>");
}

TEST_F(RecorderKeys, TypingInATextBoxRecordsNothing)
{
    FormMain& w = openShown();
    for (QLineEdit* box : {w.text1(), w.text2(0), w.text3()}) {
        box->setText(QStringLiteral("ab"));
        box->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_Space);
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Enter);
        EXPECT_EQ(box->text(), QStringLiteral("ab ")) << box->objectName().toStdString();
    }
    EXPECT_EQ(stored(1, "S-1-1"), "<missing>");
    EXPECT_EQ(stored(1, "T0"), "<missing>");
    EXPECT_FALSE(w.lineNo().isSet());
    EXPECT_FALSE(w.charNo().isSet());
}

} // namespace
