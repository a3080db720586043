// The timing recorder against a fake disc: which keys the presses write,
// in one pass over new lyrics and over timed ones, what the lyric labels show
// meanwhile, the presses that must record nothing, and the keys that press it.

#include "profile/Profile.h"
#include "profile/ProgramDirectory.h"
#include "support/DeviceRig.h"
#include "support/FileBytes.h"
#include "support/RecorderRig.h"
#include "support/WaitUntil.h"
#include "window/HeldKeyGuard.h"
#include "window/SaveFailureNotice.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <vector>

using qorv::FormMain;
using namespace std::chrono_literals;

namespace {

class Recorder : public qorv::test::RecorderRig {};

// One pass: a table of key sequences, each from a fresh data file, against
// the time keys of each track afterwards (in file order) and the lyric
// labels at the end.
TEST_F(Recorder, OnePassWritesTheKeysOfTheLinesHeard)
{
    struct Case {
        const char* name;
        Keys track1;
        std::vector<Step> steps;
        std::vector<std::string> keys1;
        std::vector<std::string> keys2;
        const char* black;
        const char* red;
    };
    const Keys untimed{{"W0", "あいう"}, {"W1", "かき"}};
    const Keys timed{{"W0", "abcdef"},     {"T0", "00:01:00"},   {"S0-0", "00:01:10"}, {"S0-1", "00:01:20"},
                     {"S0-2", "00:01:30"}, {"S0-3", "00:01:40"}, {"S0-4", "00:01:50"}, {"S0-5", "00:01:60"},
                     {"W1", "gh"},         {"T1", "00:09:00"}};
    const Case cases[] = {
        {"untimed lyrics: Enter, Space x3, Enter, Space; a fourth Space on a line of three records nothing",
         untimed,
         {{"01:00:00:10", Do::Play},
          {"01:00:02:00", Do::Enter},
          {"01:00:02:10", Do::Space},
          {"01:00:02:20", Do::Space},
          {"01:00:02:30", Do::Space},
          {"01:00:02:40", Do::Space},
          {"01:00:03:00", Do::Enter},
          {"01:00:03:20", Do::Space},
          {"01:00:03:30", Do::Nothing}},
         {"T0=00:02:00", "S0-0=00:02:10", "S0-1=00:02:20", "S0-2=00:02:30", "T1=00:03:00", "S1-0=00:03:20"},
         {},
         "かき",
         "か"},
        {"the line just started shows at once, its characters red as pressed",
         untimed,
         {{"01:00:00:10", Do::Play}, {"01:00:02:00", Do::Enter}, {"01:00:02:10", Do::Space}},
         {"T0=00:02:00", "S0-0=00:02:10"},
         {},
         "あいう",
         "あ"},
        {"re-timing a timed line: old times do not move the characters on; the next Enter drops the rest",
         timed,
         {{"01:00:00:10", Do::Play},
          {"01:00:01:15", Do::Nothing}, // line 0 by its old times: "ab" red
          {"01:00:02:00", Do::Space},   // S0-0 again: red is "a"
          {"01:00:02:30", Do::Space},
          {"01:00:03:00", Do::Nothing}, // every old time due: still "ab"
          {"01:00:04:00", Do::Enter}},
         {"T0=00:01:00", "S0-0=00:02:00", "S0-1=00:02:30", "T1=00:04:00"},
         {},
         "gh",
         ""},
        {"re-timing characters only: the old start of the next line ends the line and drops the rest",
         timed,
         {{"01:00:00:10", Do::Play},
          {"01:00:01:05", Do::Nothing},
          {"01:00:01:11", Do::Space},
          {"01:00:01:13", Do::Space},
          {"01:00:01:15", Do::Space},
          {"01:00:09:00", Do::Nothing}},
         {"T0=00:01:00", "S0-0=00:01:11", "S0-1=00:01:13", "S0-2=00:01:15", "T1=00:09:00"},
         {},
         "gh",
         ""},
        {"while a line started with Enter is timed, the old start of the next line does not take the screen",
         timed,
         {{"01:00:00:10", Do::Play},
          {"01:00:00:50", Do::Enter}, // T0 again, earlier
          {"01:00:09:10", Do::Space}},
         {"T0=00:00:50", "S0-0=00:09:10", "S0-1=00:01:20", "S0-2=00:01:30", "S0-3=00:01:40", "S0-4=00:01:50",
          "S0-5=00:01:60", "T1=00:09:00"},
         {},
         "abcdef",
         "a"},
        {"each track numbers its lines from 0, and the presses write into the track heard",
         untimed,
         {{"01:00:00:10", Do::Play},
          {"01:00:02:00", Do::Enter},
          {"01:00:02:10", Do::Space},
          {"02:00:00:10", Do::Nothing},
          {"02:00:01:00", Do::Enter},
          {"02:00:01:10", Do::Space},
          {"02:00:01:20", Do::Enter}},
         {"T0=00:02:00", "S0-0=00:02:10"},
         {"T0=00:01:00", "S0-0=00:01:10", "T1=00:01:20"},
         "二曲目の二行目",
         ""},
        {"the end of a track ends its line: old character times beyond the presses go",
         timed,
         {{"01:00:00:10", Do::Play}, {"01:00:01:05", Do::Nothing}, {"01:00:01:11", Do::Space},
          {"02:00:00:10", Do::Nothing}},
         {"T0=00:01:00", "S0-0=00:01:11", "T1=00:09:00"},
         {},
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(lyricsFile());
        seed(1, c.track1);
        seed(2, {{"W0", "二曲目の一行目"}, {"W1", "二曲目の二行目"}});
        device = qorv::test::FakeMciDevice();
        FormMain& w = start();
        run(c.steps);
        EXPECT_EQ(timeKeys(1), c.keys1);
        EXPECT_EQ(timeKeys(2), c.keys2);
        EXPECT_EQ(w.labelKashiBlack()->text(), QString::fromUtf8(c.black));
        EXPECT_EQ(w.labelKashiRed()->text(), QString::fromUtf8(c.red));
        EXPECT_EQ(stored(1, "S-1-0"), "<missing>");
        EXPECT_FALSE(w.saveFailureNotice()->isVisibleTo(&w) && w.saveFailureNotice()->message().contains(QStringLiteral("保存")));
    }
}

TEST_F(Recorder, PressesRecordNothingWithoutAPlayingDiscAndSaySo)
{
    struct Case {
        const char* name;
        bool disc;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"before play", true, {{"01:00:02:00", Do::Enter}, {"01:00:02:10", Do::Space}}},
        {"paused",
         true,
         {{"01:00:00:10", Do::Play}, {"01:00:01:00", Do::Pause}, {"01:00:02:00", Do::Enter}, {"01:00:02:10", Do::Space}}},
        {"no disc", false, {{"00:00:00:00", Do::Play}, {"00:00:00:00", Do::Enter}, {"00:00:00:00", Do::Space}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(lyricsFile());
        seed(1, {{"W0", "あいう"}, {"T1", "00:05:39"}});
        const std::string before = bytes();
        device = qorv::test::FakeMciDevice();
        FormMain& w = c.disc ? start() : open();
        w.timer1()->stop();
        if (!c.disc)
            device.removeReply("status cdaudio position");
        for (const Step& step : c.steps) {
            if (c.disc)
                device.setPosition(step.position);
            w.timer1Tick();
            act(step.action);
        }
        EXPECT_EQ(bytes(), before);
        EXPECT_TRUE(w.saveFailureNotice()->isVisibleTo(&w));
        EXPECT_TRUE(w.saveFailureNotice()->message().contains(QStringLiteral("ディスクを再生してください")))
            << w.saveFailureNotice()->message().toStdString();
    }
}

TEST_F(Recorder, PressesTakeTheTimeHeardAtThePressMinusTheTapOffset)
{
    seed(1, {{"W0", "一行目"}, {"W1", "二行目"}});
    FormMain& w = start();
    qorv::TimingSettings settings = w.timingSettings();
    settings.tapOffsetMs = 200; // 15 frames
    settings.displayOffsetMs = 1000; // 75 frames: lines show a second early
    w.setTimingSettings(settings);
    run({{"01:00:00:10", Do::Play}});
    // The device has moved on since the last tick: Enter, and Space a frame
    // later, take the times heard at their presses, a frame apart, not the
    // last tick's (which was up to a tick earlier).
    run({"01:00:12:40", Do::Nothing});
    device.setPosition("01:00:13:10");
    act(Do::Enter);
    EXPECT_EQ(stored(1, "T0"), "00:12:70");
    EXPECT_EQ(w.labelKashiBlue()->text(), QStringLiteral("一行目"));
    device.setPosition("01:00:13:11");
    act(Do::Space);
    EXPECT_EQ(stored(1, "S0-0"), "00:12:71");
    EXPECT_EQ(qorv::ReadIniString("Config", "TapOffsetMs", "", settingsFile()), "200");
    EXPECT_EQ(qorv::ReadIniString("Config", "DisplayOffsetMs", "", settingsFile()), "1000");

    // Shown by the display offset: T1 at 00:20:00 is due at 00:19:00 heard.
    seed(1, {{"T1", "00:20:00"}});
    run({"01:00:15:00", Do::Home});
    run({"01:00:18:74", Do::Nothing});
    EXPECT_EQ(w.labelKashiBlack()->text(), QStringLiteral("一行目"));
    run({"01:00:19:00", Do::Nothing});
    EXPECT_EQ(w.labelKashiBlack()->text(), QStringLiteral("二行目"));
    EXPECT_EQ(w.labelNowTime()->text(), QStringLiteral("00:19:00")); // the time heard, unshifted
}

TEST_F(Recorder, PageSwitchBeforeTheFirstTickTakesTheTimeFromTheDevice)
{
    seed(1, {{"W0", "一行目"}});
    FormMain& w = start();
    w.commandPlay()->click();
    ASSERT_EQ(w.labelNowTime()->text(), QStringLiteral("NowTime"));
    device.setPosition("01:00:00:05");
    w.commandPageKirikae()->click();
    EXPECT_EQ(stored(1, "T0"), "00:00:05");
}

TEST_F(Recorder, FailedWriteShowsTheNoticeAndRecordingGoesOn)
{
    const std::filesystem::path folder = directory.filePath(QStringLiteral("later")).toStdString();
    device.insertDisc(3, kDisc, "01:00:10:00");
    FormMain& w = open(folder); // the program's folder is missing: nothing can be saved
    w.commandPlay()->click();
    w.timer1Tick();
    w.commandPageKirikae()->click();
    // The save runs in the background: its failure reaches the window soon after.
    ASSERT_TRUE(qorv::test::WaitUntil([&] { return w.saveFailureNotice()->isVisibleTo(&w); }));
    EXPECT_TRUE(w.saveFailureNotice()->message().contains(QStringLiteral("qorv.qlt")));
    EXPECT_TRUE(w.timer1()->isActive());

    // The press waits in memory; once the folder is there, it is saved with
    // the presses after it, and recording goes on with the next line.
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string lyrics = qorv::ProfilePath(folder, qorv::kLyricsFileName);
    ASSERT_TRUE(qorv::WriteIniString(kDisc + "-1", "W1", "あい", lyrics));
    device.setPosition("01:00:20:00");
    w.timer1Tick();
    w.commandPageKirikae()->click();
    device.setPosition("01:00:21:00");
    w.commandMojiOkuri()->click();
    w.saveFailureNotice()->retryButton()->click();
    const std::string bytes = qorv::test::ReadBytes(lyrics);
    EXPECT_NE(bytes.find("T0=00:10:00"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("T1=00:20:00"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("S1-0=00:21:00"), std::string::npos) << bytes;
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

// The keys, with the window shown and active as a user has it: line 0 on
// screen since 00:12:00, the last tick at 00:12:40, the device at 00:12:50
// (every press records the time heard at the press).
class RecorderKeys : public qorv::test::RecorderRig {
protected:
    FormMain& openShown()
    {
        seed(1, {{"W0", "一行目"}, {"T0", "00:12:00"}, {"W1", "二行目"}});
        device = qorv::test::FakeMciDevice();
        FormMain& w = start();
        w.show();
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        run({{"01:00:00:10", Do::Play}, {"01:00:12:40", Do::Nothing}});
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
        {"CommandTeishi", Qt::Key_Space, "S0-0", "00:12:50"},
        {"CommandMusicList_0", Qt::Key_Space, "S0-0", "00:12:50"},
        {"CommandMojiOkuri", Qt::Key_Space, "S0-0", "00:12:50"},
        {"CommandPageKirikae", Qt::Key_Space, "S0-0", "00:12:50"},
        {"Command2", Qt::Key_Return, "T1", "00:12:50"},
        {"CommandMusicList_2", Qt::Key_Return, "T1", "00:12:50"},
        {"CommandTeishi", Qt::Key_Enter, "T1", "00:12:50"},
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
        EXPECT_EQ(stored(1, c.key == Qt::Key_Space ? "T1" : "S0-0"), "<missing>")
            << c.focus << ": one key, one recorder action";
    }
    // The buttons say which key presses them.
    EXPECT_TRUE(window->commandPageKirikae()->toolTip().contains(QStringLiteral("Enter")));
    EXPECT_TRUE(window->commandMojiOkuri()->toolTip().contains(QStringLiteral("Space")));
}

TEST_F(RecorderKeys, HeldKeyRecordsOnce)
{
    FormMain& w = openShown();
    QWidget* focus = w.commandTeishi();
    focus->setFocus();
    press(focus, Qt::Key_Space);
    for (int i = 0; i < 5; ++i)
        press(focus, Qt::Key_Space, true);
    release(focus, Qt::Key_Space);
    press(focus, Qt::Key_Return);
    for (int i = 0; i < 5; ++i)
        press(focus, Qt::Key_Return, true);
    release(focus, Qt::Key_Return);

    EXPECT_EQ(timeKeys(1), (std::vector<std::string>{"T0=00:12:00", "S0-0=00:12:50", "T1=00:12:50"}));
}

// X repeats a held key as a release and a press at the same server time;
// Qt flags only some of them. The guard counts one press until a release
// that is not at the very time of the next press.
TEST(HeldKeys, OnePressPerRealPressFlaggedOrNot)
{
    struct Event {
        bool press;
        bool flagged;
        std::uint64_t ms;
        bool counts; // for presses
    };
    const struct {
        const char* name;
        std::vector<Event> events;
    } cases[] = {
        {"repeats flagged by Qt", {{true, false, 100, true}, {true, true, 600, false}, {false, true, 633, false},
                                   {true, true, 633, false}, {false, false, 700, false}, {true, false, 900, true}}},
        {"repeats Qt missed: release and press at one time",
         {{true, false, 100, true}, {false, false, 600, false}, {true, false, 600, false}, {false, false, 633, false},
          {true, false, 633, false}, {false, false, 700, false}, {true, false, 760, true}}},
        {"two quick real taps", {{true, false, 100, true}, {false, false, 160, false}, {true, false, 190, true}}},
        {"synthetic events without times", {{true, false, 0, true}, {false, false, 0, false}, {true, false, 0, true}}},
    };
    for (const auto& c : cases) {
        qorv::HeldKeys keys;
        int index = 0;
        for (const Event& e : c.events) {
            if (e.press)
                EXPECT_EQ(keys.press(Qt::Key_Space, e.flagged, e.ms), e.counts) << c.name << " event " << index;
            else
                keys.release(Qt::Key_Space, e.flagged, e.ms);
            ++index;
        }
    }
}

TEST_F(RecorderKeys, TypingInATextBoxRecordsNothingAndMovesNothing)
{
    FormMain& w = openShown();
    act(Do::Space); // a press that Backspace or Ctrl+Z would take back
    const std::string before = bytes();
    ASSERT_EQ(stored(1, "S0-0"), "00:12:50");
    device.clearCommands();
    for (QLineEdit* box : {w.text1(), w.text2(0), w.text3()}) {
        box->setText(QStringLiteral("ab"));
        box->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_Space);
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Enter);
        QTest::keyClick(box, Qt::Key_R);
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Left, Qt::AltModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier); // the box's own undo
        QTest::keyClick(box, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(box->text(), QStringLiteral("ab ")) << box->objectName().toStdString();
    }
    EXPECT_EQ(bytes(), before);
    for (const std::string& command : device.commands())
        EXPECT_EQ(command.rfind("play", 0), std::string::npos) << command;
}

} // namespace
