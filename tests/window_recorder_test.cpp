#include "profile/Profile.h"
#include "profile/ProgramDirectory.h"
#include "support/DeviceRig.h"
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
#include <chrono>
#include <vector>

using qorv::FormMain;
using namespace std::chrono_literals;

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

// The round trip on the demo disc: the real CD audio device on the demo image
// (libcdio), heard through a silent output on a manual clock, so every tick is
// exactly 100 ms of the track. The lines of track 1 come with their start
// times but no character times: those the user records with Space while the
// track plays. The program is then started again and plays the track again.
class RoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory.isValid());
        const std::string cue = QORV_BIN_DIR "/demo/qorv-demo.cue";
        const std::string demoLyrics = QORV_BIN_DIR "/demo/qorv-demo.qlt";
        ASSERT_TRUE(std::filesystem::exists(cue)) << cue;
        rig = qorv::test::DeviceRig::onImage(cue);
        cd = std::make_unique<qorv::CdAudio>(rig->device());
        section = cd->GetTotalTime() + "-1";
        for (int n = 0; n < 3; ++n) {
            for (const char* kind : {"W", "T"}) {
                const std::string key = kind + std::to_string(n);
                const std::string value = qorv::ReadIniString(section, key, "", demoLyrics);
                ASSERT_FALSE(value.empty()) << key;
                ASSERT_TRUE(qorv::WriteIniString(section, key, value, lyricsFile()));
            }
        }
    }

    std::string lyricsFile() const
    {
        return qorv::ProfilePath(directory.path().toStdString(), qorv::kLyricsFileName);
    }
    std::string stored(const std::string& key) const { return qorv::ReadIniString(section, key, "", lyricsFile()); }

    // A start of the program, shown and active, its track 1 playing from the start.
    std::unique_ptr<FormMain> startAndPlayTrackOne()
    {
        auto w = std::make_unique<FormMain>(*cd, directory.path().toStdString(), [] {});
        w->timer1()->stop(); // ticked by hand
        w->setMonotonicClock([this] { return ms; });
        w->show();
        QApplication::setActiveWindow(w.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->commandMusicList(0)->click();
        return w;
    }
    // 100 ms of the track pass, then the clock ticks.
    void tick(FormMain& w)
    {
        rig->advance(100ms);
        ms += 100;
        w.timer1Tick();
    }
    // Ticks until `line` is on screen (LineNo is line + 1); false after 30 s of track.
    bool playUntilLine(FormMain& w, int line)
    {
        for (int i = 0; i < 300 && w.lineNo() != qorv::Counter(line + 1); ++i)
            tick(w);
        return w.lineNo() == qorv::Counter(line + 1);
    }

    QTemporaryDir directory;
    std::unique_ptr<qorv::test::DeviceRig> rig;
    std::unique_ptr<qorv::CdAudio> cd;
    std::string section;
    std::int64_t ms = 0;
};

TEST_F(RoundTrip, CharactersRecordedWithSpaceTurnRedAtTheirTimesWhenTheTrackPlaysAgain)
{
    const QString line = QString::fromStdString(stored("W1"));
    ASSERT_EQ(line.size(), 6);
    std::vector<std::string> recorded;
    {
        auto w = startAndPlayTrackOne();
        ASSERT_TRUE(playUntilLine(*w, 1));
        ASSERT_EQ(w->labelKashiBlack()->text(), line);
        // One press every 0.4 s, one per character, the focus where the click left it.
        for (int k = 0; k < line.size(); ++k) {
            for (int i = 0; i < 4; ++i)
                tick(*w);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            const std::string time = stored("S1-" + std::to_string(k));
            // The time heard at the press (the output has not moved since the tick).
            EXPECT_EQ(time, w->labelNowTime()->text().toStdString()) << k;
            ASSERT_TRUE(recorded.empty() || recorded.back() < time) << time;
            recorded.push_back(time);
        }
        ASSERT_EQ(w->lineNo(), qorv::Counter(2)) << "line 1 was on screen for every press";
        EXPECT_LT(recorded.back(), stored("T2"));
        w->close();
    }

    // Started again, the same track: on every tick while line 1 is on screen
    // exactly the characters whose recorded time has come are red. The ticks
    // fall on the same 100 ms steps as before, so each character turns red on
    // the tick at its recorded time.
    auto w = startAndPlayTrackOne();
    ASSERT_TRUE(playUntilLine(*w, 1));
    std::vector<std::string> turnedRedAt;
    QString red;
    for (int i = 0; i < 100 && w->lineNo() == qorv::Counter(2); ++i) {
        const std::string now = w->labelNowTime()->text().toStdString();
        const auto due = std::count_if(recorded.begin(), recorded.end(), [&](const std::string& t) { return t <= now; });
        ASSERT_EQ(w->labelKashiRed()->text(), line.left(static_cast<int>(due))) << now;
        if (w->labelKashiRed()->text() != red)
            turnedRedAt.push_back(now);
        red = w->labelKashiRed()->text();
        tick(*w);
    }
    EXPECT_EQ(red, line);
    EXPECT_EQ(turnedRedAt, recorded);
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
