// Undo, redo and the nudge of the last time, against the data file's bytes
// after each step: a press taken back leaves the file as it was before it.

#include "support/RecorderRig.h"
#include "window/SaveFailureNotice.h"

#include <QLabel>

#include <algorithm>
#include <vector>

namespace {

using qorv::FormMain;

class Undo : public qorv::test::RecorderRig {
protected:
    // After the step, the file is:
    enum class Expect {
        Changed,  // different from every earlier snapshot but the one named, if any
        Same,     // byte for byte snapshot `as`
        SameKeys, // snapshot `as` with the same keys and values, restored keys at the section's end
    };
    struct Row {
        Step step;
        Expect expect;
        int as = -1; // a snapshot: 0 before the first step, i after step i
    };

    std::vector<std::string> sortedKeys(int track) const
    {
        std::vector<std::string> keys = timeKeys(track);
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    void runTable(const std::vector<Row>& rows)
    {
        std::vector<std::string> snapshots{bytes()};
        std::vector<std::vector<std::string>> keys{sortedKeys(1)};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            SCOPED_TRACE("step " + std::to_string(i + 1) + " at " + row.step.position);
            run(row.step);
            const std::string now = bytes();
            switch (row.expect) {
            case Expect::Changed:
                EXPECT_NE(now, snapshots.back());
                break;
            case Expect::Same:
                EXPECT_EQ(now, snapshots.at(static_cast<std::size_t>(row.as)));
                break;
            case Expect::SameKeys:
                EXPECT_EQ(sortedKeys(1), keys.at(static_cast<std::size_t>(row.as)));
                break;
            }
            snapshots.push_back(now);
            keys.push_back(sortedKeys(1));
        }
    }
};

TEST_F(Undo, PressByPressBackToTheStartAndForwardAgainAcrossALineChange)
{
    seed(1, {{"W0", "あいう"}, {"W1", "かき"}});
    FormMain& w = start();
    runTable({
        {{"01:00:00:10", Do::Play}, Expect::Same, 0},
        {{"01:00:02:00", Do::Enter}, Expect::Changed},  // 2: T0
        {{"01:00:02:10", Do::Space}, Expect::Changed},  // 3: S0-0
        {{"01:00:02:20", Do::Space}, Expect::Changed},  // 4: S0-1
        {{"01:00:03:00", Do::Enter}, Expect::Changed},  // 5: T1
        {{"01:00:03:10", Do::Space}, Expect::Changed},  // 6: S1-0
        {{"01:00:03:12", Do::Undo}, Expect::Same, 5},
        {{"01:00:03:14", Do::Undo}, Expect::Same, 4},   // 8: T1 gone, line 0 timed again
        {{"01:00:03:16", Do::Undo}, Expect::Same, 3},
        {{"01:00:03:18", Do::Redo}, Expect::Same, 4},
        {{"01:00:03:20", Do::Redo}, Expect::Same, 5},
        {{"01:00:03:30", Do::Space}, Expect::Changed},  // 12: S1-0 again, at the new time; redo is gone
        {{"01:00:03:32", Do::Redo}, Expect::Same, 12},
        {{"01:00:03:34", Do::Undo}, Expect::Same, 5},
        {{"01:00:03:36", Do::Undo}, Expect::Same, 4},
        {{"01:00:03:38", Do::Undo}, Expect::Same, 3},
        {{"01:00:03:40", Do::Undo}, Expect::Same, 2},
        {{"01:00:03:42", Do::Undo}, Expect::Same, 0},
        {{"01:00:03:44", Do::Undo}, Expect::Same, 0},   // nothing more to take back
    });
    EXPECT_TRUE(w.saveFailureNotice()->message().contains(QStringLiteral("取り消す記録はありません")));
}

TEST_F(Undo, TheNextPressAfterAnUndoWritesTheSameKeyAgain)
{
    seed(1, {{"W0", "あいう"}, {"W1", "かき"}});
    FormMain& w = start();
    run({{"01:00:00:10", Do::Play},
         {"01:00:02:00", Do::Enter},
         {"01:00:02:10", Do::Space},
         {"01:00:02:20", Do::Space},
         {"01:00:02:30", Do::Undo}});
    // The recorder is back on line 0 with one character pressed.
    EXPECT_EQ(w.labelKashiBlack()->text(), QStringLiteral("あいう"));
    EXPECT_EQ(w.labelKashiRed()->text(), QStringLiteral("あ"));
    EXPECT_EQ(w.recorderState().nextChar, 1);
    run({"01:00:02:40", Do::Space});
    EXPECT_EQ(timeKeys(1), (std::vector<std::string>{"T0=00:02:00", "S0-0=00:02:10", "S0-1=00:02:40"}));
    run({{"01:00:02:50", Do::Undo}, {"01:00:02:52", Do::Undo}, {"01:00:02:54", Do::Undo}});
    EXPECT_EQ(w.recorderState().line, -1);
    run({"01:00:03:00", Do::Enter});
    EXPECT_EQ(timeKeys(1), (std::vector<std::string>{"T0=00:03:00"}));
}

TEST_F(Undo, TakesBackALineEndAndATrackChange)
{
    const Keys timed{{"W0", "abcdef"},     {"T0", "00:01:00"},   {"S0-0", "00:01:10"}, {"S0-1", "00:01:20"},
                     {"S0-2", "00:01:30"}, {"S0-3", "00:01:40"}, {"S0-4", "00:01:50"}, {"S0-5", "00:01:60"},
                     {"W1", "gh"},         {"T1", "00:09:00"}};
    seed(1, timed);
    seed(2, {{"W0", "二曲目"}});
    FormMain& w = start();
    runTable({
        {{"01:00:00:10", Do::Play}, Expect::Same, 0},
        {{"01:00:01:05", Do::Nothing}, Expect::Same, 0},
        {{"01:00:01:11", Do::Space}, Expect::Changed},   // 3: S0-0 anew
        {{"01:00:01:13", Do::Space}, Expect::Changed},   // 4: S0-1 anew
        {{"01:00:02:00", Do::Enter}, Expect::Changed},   // 5: T1, S0-2 to S0-5 go
        {{"02:00:00:10", Do::Nothing}, Expect::Same, 5}, // a new track: nothing pressed on line 1
        {{"02:00:01:00", Do::Enter}, Expect::Changed},   // 7: T0 of track 2
        {{"02:00:01:10", Do::Undo}, Expect::Same, 5},
        {{"02:00:01:20", Do::Undo}, Expect::SameKeys, 4}, // T1 back to 00:09:00, S0-2 to S0-5 back
        {{"02:00:01:30", Do::Redo}, Expect::Same, 5},
        {{"02:00:01:40", Do::Redo}, Expect::Same, 7},
    });
    EXPECT_EQ(stored(2, "T0"), "00:01:00");
    EXPECT_FALSE(w.saveFailureNotice()->isVisibleTo(&w));
}

TEST_F(Undo, AnUndoHeardInTheNextTrackLeavesWhatItBroughtBack)
{
    seed(1, {{"W0", "abc"}, {"T0", "00:01:00"}, {"S0-0", "00:01:10"}, {"S0-1", "00:01:20"}, {"S0-2", "00:01:30"}});
    start();
    // Two characters tapped anew; the track ends, and the line's last old
    // time goes with it.
    run({{"01:00:00:10", Do::Play}, {"01:00:01:05", Do::Nothing}, {"01:00:01:11", Do::Space},
         {"01:00:01:13", Do::Space}, {"02:00:00:10", Do::Nothing}});
    ASSERT_EQ(timeKeys(1), (std::vector<std::string>{"T0=00:01:00", "S0-0=00:01:11", "S0-1=00:01:13"}));
    // Taken back in track 2: the second tap and the line's end. Track 2
    // playing on must not end track 1's line once more.
    run({{"02:00:00:20", Do::Undo}, {"02:00:00:30", Do::Nothing}, {"02:00:01:00", Do::Nothing}});
    std::vector<std::string> expected{"S0-0=00:01:11", "S0-1=00:01:20", "S0-2=00:01:30", "T0=00:01:00"};
    EXPECT_EQ(sortedKeys(1), expected);
}

TEST_F(Undo, NudgeMovesTheLastTimeByFramesAndGoesWithItsPress)
{
    seed(1, {{"W0", "あいう"}});
    FormMain& w = start();
    const std::string before = bytes();
    run({{"01:00:00:10", Do::Play}, {"01:00:02:00", Do::Enter}});
    const struct {
        Do action;
        const char* key;
        const char* value;
    } nudges[] = {
        {Do::NudgeLater, "T0", "00:02:01"},   {Do::NudgeLater10, "T0", "00:02:11"},
        {Do::NudgeEarlier, "T0", "00:02:10"},
    };
    for (const auto& n : nudges) {
        act(n.action);
        EXPECT_EQ(stored(1, n.key), n.value);
        EXPECT_EQ(w.labelKashiBlue()->text(), QString::fromLatin1(n.key) + QStringLiteral(" = ") + QString::fromLatin1(n.value));
    }
    run({"01:00:02:20", Do::Space});
    act(Do::NudgeEarlier10);
    EXPECT_EQ(stored(1, "S0-0"), "00:02:10");
    EXPECT_EQ(w.labelKashiRed()->text(), QStringLiteral("あ"));
    // Across a minute, and never before the track's start.
    act(Do::Undo);
    EXPECT_EQ(stored(1, "S0-0"), "<missing>");
    EXPECT_EQ(stored(1, "T0"), "00:02:10");
    act(Do::Undo);
    EXPECT_EQ(bytes(), before);
    act(Do::Redo);
    EXPECT_EQ(stored(1, "T0"), "00:02:10"); // made again with its nudges
    run({{"01:00:03:00", Do::Home}, {"01:00:00:05", Do::Enter}});
    act(Do::NudgeEarlier10);
    EXPECT_EQ(stored(1, "T0"), "00:00:00");

    // After a jump the last time is still the one to move.
    run({"01:00:00:30", Do::Forward});
    act(Do::NudgeLater);
    EXPECT_EQ(stored(1, "T0"), "00:00:01");
}

// A press over a time already stored, nudged, then taken back: the key has
// its old value again, not the press's nor the nudged one.
TEST_F(Undo, APressOverAStoredTimeNudgedThenUndoneGivesTheOldTimeBack)
{
    seed(1, {{"W0", "あ"}, {"T0", "00:01:00"}, {"W1", "い"}, {"T1", "00:20:00"}});
    start();
    // Line 0 is on screen from 00:01:00, so the page switch starts line 1.
    run({{"01:00:00:10", Do::Play}, {"01:00:04:00", Do::Enter}});
    EXPECT_EQ(stored(1, "T1"), "00:04:00");
    act(Do::NudgeLater);
    EXPECT_EQ(stored(1, "T1"), "00:04:01");
    act(Do::Undo);
    EXPECT_EQ(stored(1, "T1"), "00:20:00");
    EXPECT_EQ(stored(1, "T0"), "00:01:00");
}

TEST_F(Undo, NudgeWithNothingRecordedSaysSo)
{
    seed(1, {{"W0", "あいう"}});
    FormMain& w = start();
    const std::string before = bytes();
    run({{"01:00:00:10", Do::Play}, {"01:00:02:00", Do::NudgeLater}});
    EXPECT_EQ(bytes(), before);
    EXPECT_TRUE(w.saveFailureNotice()->message().contains(QStringLiteral("動かす時刻がありません")));
}

} // namespace
