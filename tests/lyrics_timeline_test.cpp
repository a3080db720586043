// The lyrics timeline over a data file in a temporary folder: where the
// lyrics stand at a time (stateless), the clock's steps, and placing the
// clock at any position.

#include "disc/CdFormat.h"
#include "lyrics/LyricsTimeline.h"
#include "profile/Profile.h"
#include "profile/ProgramDirectory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using qorv::LyricsPlace;
using qorv::LyricsTimeline;

// Both write(), by default, and timeline() use this section, so a test that names no section reads
// back its own keys.
const std::string kSection = "52:37:45-2";

// Gives each test its own temporary folder and data file. write() puts keys into the file and
// timeline() opens a reader on the same path, so the two meet only through the file on disk.
class Timeline : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a path in
        // a folder that was not created.
        ASSERT_TRUE(directory.isValid());
        path = qorv::ProfilePath(directory.path().toStdString(), qorv::kLyricsFileName);
    }
    void write(const std::vector<std::pair<std::string, std::string>>& keys, const std::string& section = kSection)
    {
        // A failed write ends this helper at that key and fails the test, but the calling test
        // body still runs on.
        for (const auto& [key, value] : keys)
            ASSERT_TRUE(qorv::WriteIniString(section, key, value, path)) << key;
    }
    // The clock is not started here: a test that steps it calls startTrack() first, while
    // placeOf() needs only the section.
    LyricsTimeline timeline() const
    {
        LyricsTimeline t(path);
        t.setSection(kSection);
        return t;
    }

    QTemporaryDir directory;
    std::string path;
};

// Three lines; line 1 has its characters timed, line 2's times run out of
// order with line 1's last character and end at a gap (S2-1 missing).
const std::vector<std::pair<std::string, std::string>> kTrack = {
    {"W0", "あいう"},     {"T0", "00:10:00"}, {"S0-0", "00:10:10"},
    {"W1", "かきくけ"},   {"T1", "00:20:00"}, {"S1-0", "00:20:05"}, {"S1-1", "00:20:40"},
    {"S1-2", "00:21:00"}, {"S1-3", "00:21:30"},
    {"W2", "さし"},       {"T2", "01:00:00"}, {"S2-0", "01:00:20"}, {"S2-2", "01:00:40"},
};

TEST_F(Timeline, PlaceOfAnyTime)
{
    write(kTrack);
    const LyricsTimeline t = timeline();
    const struct {
        std::string now;
        int line;
        int chars;
        const char* nextLine;
        const char* nextChar;
    } cases[] = {
        {"00:00:00", -1, 0, "00:10:00", ""},
        {"00:09:74", -1, 0, "00:10:00", ""},
        {"00:10:00", 0, 0, "00:20:00", "00:10:10"},
        {"00:10:10", 0, 1, "00:20:00", ""},
        {"00:20:00", 1, 0, "01:00:00", "00:20:05"},
        {"00:20:40", 1, 2, "01:00:00", "00:21:00"},
        {"00:59:00", 1, 4, "01:00:00", ""},
        {"01:00:30", 2, 1, "", ""}, // S2-1 missing ends the run: S2-2 never counts
        {"09:00:00", 2, 1, "", ""},
        {std::string(8, '\0'), -1, 0, "00:10:00", ""}, // no disc: times of NULs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        const LyricsPlace place = t.placeOf(c.now);
        EXPECT_EQ(place.line, c.line);
        EXPECT_EQ(place.charsDue, c.chars);
        EXPECT_EQ(place.nextLineTime, c.nextLine);
        EXPECT_EQ(place.nextCharTime, c.nextChar);
    }
    // The next change is the earlier of the next character and the next line: here 00:20:40 comes
    // before 01:00:00. With no character time left the line time stands alone, and with neither
    // left the result is empty.
    EXPECT_EQ(t.placeOf("00:20:10").nextChange(), "00:20:40");
    EXPECT_EQ(t.placeOf("00:59:00").nextChange(), "01:00:00");
    EXPECT_EQ(t.placeOf("01:00:30").nextChange(), "");
}

TEST_F(Timeline, ReadsTheKeysOfItsSectionOnlyWithTimesCutToEightCharacters)
{
    write({{"T0", "03:00:12:40"}, {"W0", "一行"}, {"S0-0", "00:13:00"}});
    write({{"T0", "00:00:01"}, {"W0", "別の曲"}}, "52:37:45-3");
    const LyricsTimeline t = timeline();
    // The stored value has four fields; its last eight characters are kept, so the leading "03:"
    // falls away.
    EXPECT_EQ(t.lineStart(0), "00:12:40");
    EXPECT_EQ(t.lineText(0), "一行");
    EXPECT_EQ(t.charTime(0, 0), "00:13:00");
    EXPECT_EQ(t.lineStart(1), "");
    EXPECT_EQ(t.placeOf("00:12:39").line, -1);
    EXPECT_EQ(t.placeOf("00:12:40").line, 0);
}

TEST_F(Timeline, SeesAKeyWrittenAMomentAgo)
{
    write({{"W0", "あ"}, {"W1", "い"}});
    LyricsTimeline t = timeline();
    // Both lines have text but no T key yet, and a line without a start time is never reached.
    EXPECT_EQ(t.placeOf("00:05:00").line, -1);
    // The same timeline object must see this key, so answers cannot come from a copy of the
    // section taken when it was set.
    write({{"T0", "00:01:00"}});
    EXPECT_EQ(t.placeOf("00:05:00").line, 0);
    write({{"T1", "00:04:00"}, {"S1-0", "00:04:10"}});
    EXPECT_EQ(t.placeOf("00:05:00").line, 1);
    EXPECT_EQ(t.placeOf("00:05:00").charsDue, 1);
}

TEST_F(Timeline, ClockShowsOneLinePerTickAndCatchesUpEveryDueCharacter)
{
    write(kTrack);
    LyricsTimeline t = timeline();
    // The line counter stays unset until startTrack(), which is different from a counter of 0.
    EXPECT_FALSE(t.lineNo().isSet());
    EXPECT_FALSE(t.advanceLine("00:30:00")); // no track start yet: nothing pending
    t.startTrack();
    EXPECT_EQ(t.lineNo(), qorv::Counter(0));
    EXPECT_EQ(t.nextLineTime(), "00:10:00");

    // Far into the track at once: one line per step, as one tick shows one.
    EXPECT_TRUE(t.advanceLine("00:30:00"));
    EXPECT_EQ(t.shownLine(), 0);
    EXPECT_EQ(t.charNo(), qorv::Counter(0));
    EXPECT_EQ(t.nextCharTime(), "00:10:10");
    EXPECT_TRUE(t.advanceCharacter("00:30:00"));
    EXPECT_FALSE(t.advanceCharacter("00:30:00"));
    EXPECT_EQ(t.charNo(), qorv::Counter(1));
    // The same time is passed again: T1 at 00:20:00 is due as well, but it took a second call to
    // get there.
    EXPECT_TRUE(t.advanceLine("00:30:00"));
    EXPECT_EQ(t.shownLine(), 1);
    int caught = 0;
    while (t.advanceCharacter("00:30:00"))
        ++caught;
    EXPECT_EQ(caught, 4);
    EXPECT_FALSE(t.advanceLine("00:30:00"));
    EXPECT_EQ(t.nextLineTime(), "01:00:00");
    EXPECT_EQ(t.nextCharTime(), "");

    // A track start keeps CharNo and the pending character time.
    t.startTrack();
    EXPECT_EQ(t.lineNo(), qorv::Counter(0));
    EXPECT_EQ(t.charNo(), qorv::Counter(4));
}

TEST_F(Timeline, PlaceAtPutsTheClockAnywhereBackwardsTooAndItRunsOnFromThere)
{
    write(kTrack);
    LyricsTimeline t = timeline();
    t.startTrack();
    for (const char* now : {"00:10:00", "00:20:00", "01:00:00"})
        t.advanceLine(now);
    ASSERT_EQ(t.shownLine(), 2);

    const struct {
        const char* at;
        int line;
        int chars;
        const char* nextLine;
        const char* nextChar;
    } jumps[] = {
        {"00:20:40", 1, 2, "01:00:00", "00:21:00"}, // back into an earlier line
        {"00:05:00", -1, 0, "00:10:00", ""},        // back before the first line
        {"00:59:00", 1, 4, "01:00:00", ""},         // forward over several keys
        {"00:10:00", 0, 0, "00:20:00", "00:10:10"},
    };
    // The jumps run in order on one timeline, so each starts from where the last one left the
    // clock, and nothing of that older place may remain.
    for (const auto& j : jumps) {
        SCOPED_TRACE(j.at);
        t.placeAt(j.at);
        EXPECT_EQ(t.shownLine(), j.line);
        // LineNo is the number of the line to come, one above the line shown; before the first
        // line, -1 gives 0, as after a track start.
        EXPECT_EQ(t.lineNo(), qorv::Counter(j.line + 1));
        EXPECT_EQ(t.charNo(), qorv::Counter(j.chars));
        EXPECT_EQ(t.nextLineTime(), j.nextLine);
        EXPECT_EQ(t.nextCharTime(), j.nextChar);
    }
    // From 00:10:00 the clock runs on as before.
    EXPECT_TRUE(t.advanceCharacter("00:10:10"));
    EXPECT_TRUE(t.advanceLine("00:20:00"));
    EXPECT_EQ(t.shownLine(), 1);

    t.moveTo(1, 3);
    EXPECT_EQ(t.charNo(), qorv::Counter(3));
    EXPECT_EQ(t.nextCharTime(), "00:21:30");
    EXPECT_EQ(t.nextLineTime(), "01:00:00");
}

TEST(TimelineTimes, FramesAndTextAndDue)
{
    const struct {
        const char* text;
        int frames; // -1: not a time
    } cases[] = {
        {"00:00:00", 0},   {"00:00:74", 74}, {"00:01:00", 75}, {"01:02:03", (62 * 75) + 3},
        {"99:59:74", (99 * 60 + 59) * 75 + 74}, {"00:60:00", -1}, {"00:00:75", -1},
        {"0:30", -1},      {"00:1a:00", -1}, {"", -1},         {"03:00:12:40", -1},
        {"00:99:99", -1},  {"100:00:00", -1}, {"-0:01:00", -1}, {"00:01:00 ", -1},
    };
    for (const auto& c : cases) {
        const auto frames = qorv::cd::ParseTrackTime(c.text);
        EXPECT_EQ(frames.value_or(-1), c.frames) << c.text;
        if (frames) {
            EXPECT_EQ(qorv::cd::FormatTrackTime(*frames), c.text);
        }
    }
    EXPECT_EQ(qorv::cd::FormatTrackTime(-5), "00:00:00");
    EXPECT_EQ(qorv::cd::FormatTrackTime(qorv::cd::kLastTrackTime + 1), "99:59:74");
    // A stored time counts by its last 8 characters, as the clock compares it.
    EXPECT_EQ(qorv::StoredTimeFrames("03:01:15:40"), qorv::cd::ParseTrackTime("01:15:40"));
    EXPECT_EQ(qorv::StoredTimeFrames("\xE3\x81\x82""01:15:40"), qorv::cd::ParseTrackTime("01:15:40"));
    EXPECT_EQ(qorv::StoredTimeFrames("1:00:99:99"), std::nullopt);
    EXPECT_TRUE(qorv::IsTimeDue("00:12:40", "00:12:40"));
    EXPECT_FALSE(qorv::IsTimeDue("00:12:41", "00:12:40"));
    EXPECT_FALSE(qorv::IsTimeDue("", "00:12:40"));
    EXPECT_FALSE(qorv::IsTimeDue("0:30", "09:59:00")); // text order: ':' after the digits
}

} // namespace
