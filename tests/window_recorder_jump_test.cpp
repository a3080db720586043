// Jumps in the track (←, →, R, Home) on the fake disc: the command sent,
// where the lyrics clock and the recorder stand afterwards, and which key the
// next Enter and the next Space write.

#include "profile/Profile.h"
#include "profile/ProgramDirectory.h"
#include "support/DeviceRig.h"
#include "support/RecorderRig.h"
#include "window/SaveFailureNotice.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

using qorv::FormMain;

// Four lines of five characters; lines 0 to 2 have their first four timed,
// a second apart from a second after the line's start; line 3 has none.
const std::vector<std::pair<std::string, std::string>> kTrack = {
    {"W0", "あいうえお"}, {"T0", "00:05:00"}, {"S0-0", "00:06:00"}, {"S0-1", "00:07:00"},
    {"S0-2", "00:08:00"}, {"S0-3", "00:09:00"}, {"W1", "かきくけこ"}, {"T1", "00:10:00"},
    {"S1-0", "00:11:00"}, {"S1-1", "00:12:00"}, {"S1-2", "00:13:00"}, {"S1-3", "00:14:00"},
    {"W2", "さしすせそ"}, {"T2", "00:15:00"}, {"S2-0", "00:16:00"}, {"S2-1", "00:17:00"},
    {"S2-2", "00:18:00"}, {"S2-3", "00:19:00"}, {"W3", "たちつてと"}, {"T3", "00:20:00"},
};

class Jump : public qorv::test::RecorderRig {
protected:
    // Keeps the commands that start with "play" and the plain stop, in the order sent, so position
    // queries do not disturb the comparison. The stop is kept because a jump while paused is a
    // play followed by a stop.
    std::vector<std::string> sentPlays() const
    {
        std::vector<std::string> sent;
        for (const std::string& c : device.commands())
            if (c.rfind("play", 0) == 0 || c == "stop cdaudio")
                sent.push_back(c);
        return sent;
    }
};

TEST_F(Jump, TheClockAndTheRecorderSettleOnTheNewPlace)
{
    struct Case {
        const char* name;
        int stepMs;
        // The jump is split off and run alone, so that the commands of the way there can be
        // cleared first.
        std::vector<Step> before; // ends with the jump
        std::vector<std::string> sent;
        const char* black;
        const char* red;
        const char* nowTime;
        // The start of the next line, a carriage return, then the time of the next character of
        // the line on screen. The second half is empty when that line has no further timed
        // character.
        const char* showTime;
        bool paused;
        const char* enterWrites; // key=value
        // Null where no line is on screen: Space then has no character to time and must write
        // nothing.
        const char* spaceWrites;
    };
    const Case cases[] = {
        {"back into an earlier line",
         2000,
         {{"01:00:00:10", Do::Play}, {"01:00:05:00", Do::Nothing}, {"01:00:10:00", Do::Nothing},
          {"01:00:11:00", Do::Nothing}, {"01:00:12:40", Do::Nothing}, {"01:00:15:00", Do::Nothing},
          {"01:00:16:20", Do::Back}},
         {"play cdaudio from 01:00:14:20"},
         "かきくけこ", "かきくけ", "00:14:20", "00:15:00\r", false,
         "T2=00:14:20", "S1-4=00:14:20"},
        {"back before the first line",
         2000,
         {{"01:00:00:10", Do::Play}, {"01:00:05:00", Do::Nothing}, {"01:00:06:10", Do::Nothing},
          {"01:00:06:50", Do::Home}},
         {"play cdaudio from 01:00:00:00"},
         "", "", "00:00:00", "00:05:00\r", false,
         "T0=00:00:00", nullptr},
        {"forward over several lines",
         10000,
         {{"01:00:00:10", Do::Play}, {"01:00:05:00", Do::Nothing}, {"01:00:05:00", Do::Forward}},
         {"play cdaudio from 01:00:15:00"},
         "さしすせそ", "", "00:15:00", "00:20:00\r00:16:00", false,
         "T3=00:15:00", "S2-0=00:15:00"},
        {"R: the line being timed from a second before its start",
         2000,
         {{"01:00:00:10", Do::Play}, {"01:00:05:00", Do::Nothing}, {"01:00:10:00", Do::Nothing},
          {"01:00:11:30", Do::Replay}},
         {"play cdaudio from 01:00:09:00"},
         "あいうえお", "あいうえ", "00:09:00", "00:10:00\r", false,
         "T1=00:09:00", "S0-4=00:09:00"},
        {"a jump while paused stays paused at the new place",
         2000,
         {{"01:00:00:10", Do::Play}, {"01:00:05:00", Do::Nothing}, {"01:00:10:00", Do::Nothing},
          {"01:00:15:00", Do::Nothing}, {"01:00:18:30", Do::Pause}, {"01:00:18:30", Do::Back}},
         {"play cdaudio from 01:00:16:30", "stop cdaudio"},
         "さしすせそ", "さ", "00:16:30", "00:20:00\r00:17:00", true,
         "T3=00:16:30", "S2-1=00:16:30"},
    };
    for (const Case& c : cases) {
        // A press changes the stored times, so Enter and Space each get their own run of the whole
        // case from fresh files.
        for (const Do press : {Do::Enter, Do::Space}) {
            SCOPED_TRACE(std::string(c.name) + (press == Do::Enter ? ", then Enter" : ", then Space"));
            std::filesystem::remove(lyricsFile());
            // setTimingSettings saves what it is given, so the settings file goes too; otherwise
            // the jump step of one case would be there at the start of the next.
            std::filesystem::remove(settingsFile());
            seed(1, kTrack);
            device = qorv::test::FakeMciDevice();
            FormMain& w = start();
            qorv::TimingSettings settings;
            settings.jumpStepMs = c.stepMs;
            w.setTimingSettings(settings);
            // Everything but the last step, which the constructor's end iterator leaves out.
            run(std::vector<Step>(c.before.begin(), c.before.end() - 1));
            device.clearCommands();
            run(c.before.back());
            EXPECT_EQ(sentPlays(), c.sent);
            EXPECT_EQ(w.labelKashiBlack()->text(), QString::fromUtf8(c.black));
            EXPECT_EQ(w.labelKashiRed()->text(), QString::fromUtf8(c.red));
            EXPECT_EQ(w.labelNowTime()->text(), QString::fromUtf8(c.nowTime));
            EXPECT_EQ(w.labelShowTime()->text(), QString::fromUtf8(c.showTime));
            // Play is enabled only while paused, so this also shows that a jump neither starts a
            // paused disc for good nor pauses a playing one.
            EXPECT_EQ(w.commandPlay()->isEnabled(), c.paused);
            // The clock runs on from there: the next tick at the same place changes nothing.
            window->timer1Tick();
            EXPECT_EQ(w.labelKashiRed()->text(), QString::fromUtf8(c.red));

            // Presses record nothing while paused, so the disc has to run again before the key is
            // tried.
            if (c.paused)
                act(Do::Play);
            const std::vector<std::string> before = timeKeys(1);
            act(press);
            const char* expected = press == Do::Enter ? c.enterWrites : c.spaceWrites;
            std::vector<std::string> after = timeKeys(1);
            std::vector<std::string> changed;
            // A line counts as changed when its exact KEY=VALUE text was not there before:
            // T2=00:15:00 turning into T2=00:14:20 yields the latter. Keys that a press removes do
            // not show up here.
            for (const std::string& line : after)
                if (std::find(before.begin(), before.end(), line) == before.end())
                    changed.push_back(line);
            EXPECT_EQ(changed, expected ? std::vector<std::string>{expected} : std::vector<std::string>{});
            // Lines after the place keep their times.
            EXPECT_EQ(stored(1, "T3"), press == Do::Enter && std::string(c.enterWrites).rfind("T3", 0) == 0
                                           ? std::string(c.enterWrites).substr(3)
                                           : "00:20:00");
        }
    }
}

TEST_F(Jump, NeedsADiscAndSaysWhenThePlaceIsBeyondTheDisc)
{
    FormMain& w = open(); // no disc
    w.timer1()->stop();
    device.clearCommands();
    w.jumpToTrackStart();
    // Looking at the last command needs a log that is not empty, hence the first half of the
    // condition.
    EXPECT_TRUE(device.commands().empty() || device.commands().back().rfind("play", 0) != 0);
    EXPECT_TRUE(w.saveFailureNotice()->message().contains(QStringLiteral("ディスクがありません")));

    // This destroys the first window, so w must not be used from here on; the second half works
    // through v.
    window.reset();
    seed(1, kTrack);
    FormMain& v = start();
    run({"01:00:00:10", Do::Play});
    // The failing reply belongs to this exact command text. It has to match the target of the jump
    // below: 00:00:10 plus the default step of two seconds is 00:02:10.
    device.setReply("play cdaudio from 01:00:02:10", "", 282); // beyond the disc's end
    run({"01:00:00:10", Do::Forward});
    EXPECT_TRUE(v.saveFailureNotice()->message().contains(QStringLiteral("移動できません")));
    EXPECT_FALSE(v.commandPlay()->isEnabled()); // still playing
}

// On the real device and the demo image: a step forward past the end of
// track 1 lands in track 2, where the window then stands and records.
TEST(JumpOnTheDemo, AStepPastATracksEndLandsInTheNextTrack)
{
    const std::string cue = QORV_BIN_DIR "/demo/qorv-demo.cue";
    const std::string demoLyrics = QORV_BIN_DIR "/demo/qorv-demo.qlt";
    ASSERT_TRUE(std::filesystem::exists(cue)) << cue;
    QTemporaryDir directory;
    auto rig = qorv::test::DeviceRig::onImage(cue);
    qorv::CdAudio cd(rig->device());
    // The disc's total time, followed by "-1" or "-2", names the section of each track in the
    // lyrics file.
    const std::string disc = cd.GetTotalTime();
    const std::string lyrics = qorv::ProfilePath(directory.path().toStdString(), qorv::kLyricsFileName);
    // The lines needed are copied into the temporary folder, so the recording below goes into the
    // copy and the demo file stays as the reference for the last checks.
    for (const std::string track : {"-1", "-2"})
        for (const char* key : {"Title", "W0", "T0", "S0-0", "W1", "T1"})
            ASSERT_TRUE(qorv::WriteIniString(disc + track, key, qorv::ReadIniString(disc + track, key, "", demoLyrics),
                                             lyrics));
    FormMain w(cd, directory.path().toStdString(), [] {});
    w.timer1()->stop();
    qorv::TimingSettings settings;
    settings.jumpStepMs = 27000; // track 1 is 23.28 s long
    w.setTimingSettings(settings);
    w.commandMusicList(0)->click();
    // The output moves only when told to: half a second is about 37 frames at 75 a second. The
    // tick then lets the window take in that position before the jump counts from it.
    rig->advance(std::chrono::milliseconds(500));
    w.timer1Tick();
    w.jumpBy(settings.jumpStepMs); // from about 00:00:37 to 00:27:37: about 4 s into track 2
    const std::string now = w.labelNowTime()->text().toStdString();
    // Comparing as text gives the order in time because each field has two digits with leading
    // zeros.
    EXPECT_LT(now, "00:05:00") << now;
    EXPECT_GT(now, "00:02:30") << now; // past track 2's first line
    // The text comes from track 2's section, so a window that had moved its clock but kept the
    // lyrics of track 1 would fail here.
    EXPECT_EQ(w.labelKashiBlack()->text(), QString::fromStdString(qorv::ReadIniString(disc + "-2", "W0", "", lyrics)));
    EXPECT_TRUE(w.caption().startsWith(QString::fromStdString(qorv::ReadIniString(disc + "-2", "Title", "", lyrics))))
        << w.caption().toStdString();
    // The next Enter starts track 2's line 1.
    w.timer1Tick();
    w.commandPageKirikae()->click();
    EXPECT_EQ(qorv::ReadIniString(disc + "-2", "T1", "", lyrics), w.labelNowTime()->text().toStdString());
    // The copy began with the demo's time for T1, so a difference proves that Enter wrote in track
    // 2; the next check proves that the same key of track 1 was left alone.
    EXPECT_NE(qorv::ReadIniString(disc + "-2", "T1", "", lyrics),
              qorv::ReadIniString(disc + "-2", "T1", "", demoLyrics));
    EXPECT_EQ(qorv::ReadIniString(disc + "-1", "T1", "", lyrics), qorv::ReadIniString(disc + "-1", "T1", "", demoLyrics));
}

} // namespace
