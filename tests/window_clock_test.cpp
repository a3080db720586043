// The lyrics clock against a fake drive and a data file in a temporary
// program directory: position answers tick by tick, and what the window shows.

#include "profile/Profile.h"
#include "support/WindowFixture.h"
#include "window/CodePoints.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace std::string_literals;
using qorv::FormMain;

namespace {

// Used both as the key of the fake disc and as the section name in the data file, so the two must
// agree. The section of track 1 is therefore "52:37:45-1".
const std::string kKey = "52:37:45";

// The tables hold UTF-8 literals while the labels return QString, so each expected text is
// converted here before it is compared.
QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A key of the data file: section "" is the disc's section (kKey), "-n" is
// track n's, anything else is taken as it is.
struct Entry {
    // Besides the forms above, Scenarios accepts "[]" here and swaps it for a name of eight NULs
    // before writing.
    std::string section;
    std::string key;
    std::string value;
};

// One tick: the drive's position answer (nullopt: the drive answers nothing,
// as with no disc) and what the window shows afterwards. A null pointer
// leaves that part unchecked.
struct Step {
    std::optional<std::string> position;
    // Scenarios compares black, red, showLine and showChar on every step, so a label expected to
    // be empty is written as "". Only caption and charNo can be left out of a step.
    const char* black;
    const char* red;
    const char* showLine; // LabelShowTime is showLine, CR, showChar
    const char* showChar;
    const char* caption = nullptr;
    int charNo = -1; // -1: not checked
};

// The steps of one scenario share a window and build on each other: a line shown in one tick stays
// until a later tick changes it, so reordering or dropping a step changes what the next ones must
// expect.
struct Scenario {
    const char* name;
    int tracks; // 0: no disc
    std::vector<Entry> keys;
    std::vector<Step> steps;
    // The scenario with 𠮷 needs this, because CP932 has no code for that character.
    bool utf8File = false; // a data file in UTF-8 (with its byte-order mark) rather than CP932
};

// Runs the window's tick handler by hand with a chosen drive answer and a chosen time, so no
// result depends on how fast the test machine is.
class Clock : public qorv::test::WindowFixture {
protected:
    // With the disc key "52:37:45", a section "-1" is written as "52:37:45-1" and "" as
    // "52:37:45". The ASSERT leaves only this helper when a write fails; the calling test carries
    // on with an incomplete file.
    void write(const std::vector<Entry>& keys, const std::string& discKey)
    {
        for (const Entry& e : keys) {
            // The empty check has to come first, since the next test looks at the first character.
            const std::string section = e.section.empty() ? discKey
                : e.section[0] == '-'                      ? discKey + e.section
                                                           : e.section;
            ASSERT_TRUE(qorv::WriteIniString(section, e.key, e.value, lyricsFile())) << e.key;
        }
    }

    // The disc goes in before the window opens, so the window finds it at start-up. With 0 tracks
    // no disc is inserted at all.
    FormMain& start(int tracks)
    {
        if (tracks > 0)
            device.insertDisc(tracks, kKey);
        FormMain& w = open();
        // Left running, the timer could tick between two checks, moving the lyrics on and adding
        // position queries to the counted commands.
        w.timer1()->stop(); // the test ticks by hand
        // The lambda reads the member on each call, so a test moves time simply by assigning
        // nowMs.
        w.setMonotonicClock([this] { return nowMs; });
        return w;
    }

    // Without a position the reply is removed rather than set to an empty text, so the drive has
    // no answer to give.
    void tick(const std::optional<std::string>& position)
    {
        if (position)
            device.setPosition(*position);
        else
            device.removeReply("status cdaudio position");
        // Cleared just before the tick, so that device.commands() afterwards holds what this tick
        // sent and nothing from opening the window or from a click made earlier in the step.
        device.clearCommands();
        window->timer1Tick();
    }

    // Only RunOutRestart changes this. In the other tests time stands still, so no run-out limit
    // can pass however many ticks they make.
    std::int64_t nowMs = 1'000'000;
};

TEST_F(Clock, Scenarios)
{
    // A time equal to the position is already due: T0 of 00:12:40 shows its line at 01:00:12:40,
    // not one frame earlier. Character times catch up within one tick, lines do not. At
    // 01:00:20:10 the times 00:20:00, 00:20:01 and 00:20:02 are all passed, so CharNo is 3 and
    // three characters are red; at 01:00:10:10 T0, T1 and T2 are all passed, yet only "one"
    // appears, and "two" waits for the next tick.
    const Scenario scenarios[] = {
        {"a line of five characters, one of them outside the BMP",
         1,
         {{"-1", "T0", "00:12:40"},
          {"-1", "W0", "𠮷野の歌だ"},
          {"-1", "S0-0", "00:13:00"},
          {"-1", "S0-1", "00:13:20"},
          {"-1", "S0-2", "00:13:40"},
          {"-1", "S0-3", "00:14:00"},
          {"-1", "S0-4", "00:14:20"}},
         {{"01:00:00:10", "", "", "00:12:40", "", "1"},
          {"01:00:12:39", "", "", "00:12:40", ""},
          {"01:00:12:40", "𠮷野の歌だ", "", "", "00:13:00", nullptr, 0},
          {"01:00:12:74", "𠮷野の歌だ", "", "", "00:13:00"},
          {"01:00:13:00", "𠮷野の歌だ", "𠮷", "", "00:13:20", nullptr, 1},
          {"01:00:13:19", "𠮷野の歌だ", "𠮷", "", "00:13:20"},
          {"01:00:13:40", "𠮷野の歌だ", "𠮷野の", "", "00:14:00", nullptr, 3},
          {"01:00:14:00", "𠮷野の歌だ", "𠮷野の歌", "", "00:14:20"},
          {"01:00:14:20", "𠮷野の歌だ", "𠮷野の歌だ", "", "", nullptr, 5},
          {"01:00:30:00", "𠮷野の歌だ", "𠮷野の歌だ", "", "", nullptr, 5}},
         true},

        {"the first second of a track clears and reloads T0 on every tick",
         1,
         {{"-1", "T0", "00:00:30"}, {"-1", "W0", "はじまり"}, {"-1", "T1", "00:05:00"}},
         {{"01:00:00:20", "", "", "00:00:30", ""},
          {"01:00:00:30", "はじまり", "", "00:05:00", ""},
          {"01:00:00:60", "はじまり", "", "00:05:00", ""}, // cleared, T0 due again, shown again
          {"01:00:01:00", "はじまり", "", "00:05:00", ""}}},

        {"a track without T0 shows nothing; a character time of the track before stays pending",
         2,
         {{"-1", "T0", "00:01:00"},
          {"-1", "W0", "abc"},
          {"-1", "S0-0", "00:01:10"},
          {"-2", "W0", "never shown"},
          {"-2", "S0-0", "00:00:10"}},
         {{"01:00:00:00", "", "", "00:01:00", ""},
          {"01:00:01:05", "abc", "", "", "00:01:10"},
          {"02:00:00:00", "", "", "", "00:01:10", "2"},
          {"02:00:00:50", "", "", "", "00:01:10"},
          // The pending time falls due; it colours nothing on the empty line
          // and the next key, S-1-1 of track 2, is missing.
          {"02:00:01:10", "", "", "", ""},
          {"02:03:00:00", "", "", "", ""}}},

        {"T0, T1 and T2 due at once: one line per tick",
         1,
         {{"-1", "T0", "00:05:00"},
          {"-1", "W0", "one"},
          {"-1", "T1", "00:10:00"},
          {"-1", "W1", "two"},
          {"-1", "T2", "00:10:05"},
          {"-1", "W2", "three"},
          {"-1", "S2-0", "00:10:06"}},
         {{"01:00:00:00", "", "", "00:05:00", ""},
          {"01:00:10:10", "one", "", "00:10:00", ""},
          {"01:00:10:20", "two", "", "00:10:05", ""},
          {"01:00:10:30", "three", "t", "", ""}}},

        {"a new line clears the red of the line before",
         1,
         {{"-1", "T0", "00:01:00"},
          {"-1", "W0", "ab"},
          {"-1", "S0-0", "00:01:10"},
          {"-1", "S0-1", "00:01:20"},
          {"-1", "T1", "00:02:00"},
          {"-1", "W1", "cd"},
          {"-1", "S1-0", "00:02:30"}},
         {{"01:00:00:00", "", "", "00:01:00", ""},
          {"01:00:01:20", "ab", "ab", "00:02:00", ""},
          {"01:00:02:00", "cd", "", "", "00:02:30"},
          {"01:00:02:30", "cd", "c", "", ""}}},

        {"a track start clears the red line",
         2,
         {{"-1", "T0", "00:01:00"}, {"-1", "W0", "ab"}, {"-1", "S0-0", "00:01:10"}, {"-2", "T0", "00:09:00"}},
         {{"01:00:00:00", "", "", "00:01:00", ""},
          {"01:00:01:20", "ab", "a", "", ""},
          {"02:00:00:10", "", "", "00:09:00", ""}}},

        {"several character times due in one tick",
         1,
         {{"-1", "T0", "00:20:00"},
          {"-1", "W0", "かきくけこ"},
          {"-1", "S0-0", "00:20:00"},
          {"-1", "S0-1", "00:20:01"},
          {"-1", "S0-2", "00:20:02"},
          {"-1", "S0-3", "00:30:00"}},
         {{"01:00:00:00", "", "", "00:20:00", ""},
          {"01:00:20:10", "かきくけこ", "かきく", "", "00:30:00", nullptr, 3}}},

        {"a stored time with a track in front reads as its last 8 characters",
         1,
         {{"-1", "T0", "03:00:12:40"}, {"-1", "W0", "line"}, {"-1", "S0-0", "01:00:13:00"}},
         {{"01:00:00:00", "", "", "00:12:40", ""},
          {"01:00:12:39", "", "", "00:12:40", ""},
          {"01:00:12:40", "line", "", "", "00:13:00"},
          {"01:00:13:00", "line", "l", "", ""}}},

        {"more character times than characters: all red, CharNo counts on",
         1,
         {{"-1", "T0", "00:02:00"},
          {"-1", "W0", "ab"},
          {"-1", "S0-0", "00:02:01"},
          {"-1", "S0-1", "00:02:02"},
          {"-1", "S0-2", "00:02:03"},
          {"-1", "S0-3", "00:02:04"}},
         {{"01:00:00:00", "", "", "00:02:00", ""},
          {"01:00:02:02", "ab", "ab", "", "00:02:03", nullptr, 2},
          {"01:00:02:10", "ab", "ab", "", "", nullptr, 4}}},

        {"a time that is not zero-padded compares as text",
         1,
         {{"-1", "T0", "0:30"}, {"-1", "W0", "early"}},
         {{"01:00:00:00", "", "", "0:30", ""},
          // ':' sorts after the digits, so "0:30" comes after every time
          // before minute 10 and falls due only there.
          {"01:09:59:00", "", "", "0:30", ""},
          {"01:10:00:00", "early", "", "", ""}}},

        {"track title present, missing, and the disc title",
         2,
         {{"", "Title", "アルバム"}, {"-1", "Title", "一曲目"}},
         {{"01:00:00:00", "", "", "", "", "一曲目 - アルバム Support System"},
          {"01:00:10:00", "", "", "", "", "一曲目 - アルバム Support System"},
          {"02:00:00:00", "", "", "", "", "2"}}},

        {"no disc, no title in the section with the empty name",
         0,
         {{"-1", "Title", "not read"}, {"00:00:00", "T0", "00:00:00"}},
         {{std::nullopt, "", "", "", "", "0"}, {std::nullopt, "", "", "", "", "0"}}},

        {"no disc, a title in the section with the empty name",
         0,
         {{"[]", "Title", "名無し"}, {"[]", "T0", "00:00:00"}, {"[]", "W0", "never shown"}},
         {{std::nullopt, "", "", "00:00:00", "", "名無し - 名無し Support System"},
          {std::nullopt, "", "", "00:00:00", "", "名無し - 名無し Support System"}}},
    };

    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        // The last scenario's window first: a window keeps the copy of a data
        // file that goes away, and saves it again.
        window.reset();
        // Removing a file that does not exist is no error, so the first scenario needs no special
        // case.
        std::filesystem::remove(lyricsFile());
        // The mark must be in the file before the first key is written, so that the keys are added
        // to a file already marked as UTF-8. The temporary stream closes at the end of the
        // statement, before write() opens the file.
        if (s.utf8File)
            std::ofstream(lyricsFile(), std::ios::binary) << "\xEF\xBB\xBF";
        // A copy, because the table is const and the "[]" sections are replaced below.
        std::vector<Entry> keys = s.keys;
        for (Entry& e : keys)
            if (e.section == "[]")
                e.section = std::string(8, '\0'); // the empty name, as a disc key of NULs reaches it
        // The eight NULs still make a string of length 8, so write() does not take it for "" and
        // put the disc key in its place.
        write(keys, kKey);
        // Drops the disc and replies of the scenario before. This has to come before start(),
        // which inserts the new disc.
        device = qorv::test::FakeMciDevice();
        FormMain& w = start(s.tracks);
        int index = 0;
        for (const Step& step : s.steps) {
            SCOPED_TRACE("tick " + std::to_string(index++) + " at " + step.position.value_or("(no answer)"));
            tick(step.position);
            EXPECT_EQ(w.labelKashiBlack()->text(), q(step.black));
            EXPECT_EQ(w.labelKashiRed()->text(), q(step.red));
            // The CR is there even when both parts are empty, so a label with nothing pending
            // holds one character, not none.
            EXPECT_EQ(w.labelShowTime()->text(), q(step.showLine) + QChar(13) + q(step.showChar));
            if (step.caption != nullptr) {
                EXPECT_EQ(w.caption(), q(step.caption));
            }
            // Zero is a real expectation, a line shown with no character coloured yet, so only
            // negative values skip the check.
            if (step.charNo >= 0) {
                EXPECT_EQ(w.charNo(), step.charNo);
            }
            // Only the position is asked for: twice a tick, twice more at a track start.
            for (const std::string& command : device.commands())
                EXPECT_EQ(command, "status cdaudio position");
        }
    }
}

TEST(ClockCharacters, CountedAsCodePointsNotBytesOrUtf16Units)
{
    // 𠮷 takes four bytes in UTF-8 and two units in UTF-16. Of nine of them the last 8 characters
    // are eight 𠮷; counting bytes would keep two, counting UTF-16 units four. A left count beyond
    // the length gives the whole text, and zero or a negative count gives an empty one.
    const struct {
        const char* text;
        const char* last8;
        int left;
        const char* leftPart;
    } cases[] = {
        {"03:00:12:40", "00:12:40", 2, "03"},
        {"00:12:40", "00:12:40", 9, "00:12:40"},
        {"0:1", "0:1", 0, ""},
        {"", "", 1, ""},
        {"ｶﾗｵｹ0:12:40", "ｹ0:12:40", 3, "ｶﾗｵ"},
        {"時間の歌詞は八文字以上", "歌詞は八文字以上", 1, "時"},
        {"𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷", "𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷", 2, "𠮷𠮷"},
        {"a𠮷b", "a𠮷b", -1, ""},
    };
    for (const auto& c : cases) {
        // The first function works on UTF-8 bytes and the second on a QString, so the same text
        // tests the counting in both encodings.
        EXPECT_EQ(qorv::LastUtf8Characters(c.text, 8), c.last8) << c.text;
        EXPECT_EQ(qorv::LeftCharacters(q(c.text), c.left), q(c.leftPart)) << c.text;
    }
}

TEST_F(Clock, NowTimeCarriesTheTrackTimeAndTrackStartsAskTwiceMore)
{
    FormMain& w = start(3);
    // The time shown is the position without its track number. The query count depends on the
    // track time, not on a change of track: 02:01:00:00 follows track 1 and still costs 2, while
    // every position inside the first second of a track costs 4, as 01:00:00:74 does a frame
    // before 01:00:01:00 drops back to 2.
    const struct {
        const char* position;
        const char* nowTime;
        std::size_t queries;
    } cases[] = {
        {"01:00:00:00", "00:00:00", 4}, {"01:00:00:74", "00:00:74", 4}, {"01:00:01:00", "00:01:00", 2},
        {"02:01:00:00", "01:00:00", 2}, {"03:00:59:00", "00:59:00", 2}, {"03:00:00:01", "00:00:01", 4},
    };
    for (const auto& c : cases) {
        tick(std::string(c.position));
        EXPECT_EQ(w.labelNowTime()->text(), q(c.nowTime)) << c.position;
        EXPECT_EQ(device.commands().size(), c.queries) << c.position;
    }
    // With no answer the time becomes eight NULs, and the tick asks four times, as at a track
    // start. As text, NULs sort before '0', so even a stored 00:00:00 lies later than this time.
    tick(std::nullopt);
    EXPECT_EQ(w.labelNowTime()->text(), QString(8, QChar(0)));
    EXPECT_EQ(device.commands().size(), 4u);
}

TEST_F(Clock, SeesAnEditOfTheDataFileAtTheNextRead)
{
    write({{"-1", "T0", "00:03:00"}, {"-1", "W0", "old"}}, kKey);
    FormMain& w = start(1);
    tick("01:00:00:00"s);
    // Changed after the first tick has loaded T0 but before the line is due. Seeing "new" proves
    // that the text is read when the line is shown, not kept from the track start.
    write({{"-1", "W0", "new"}}, kKey);
    tick("01:00:03:00"s);
    EXPECT_EQ(w.labelKashiBlack()->text(), q("new"));
}

// The run-out restart: playing, the position has stood still. Each step
// optionally clicks a control before the tick, at a time in milliseconds.
TEST_F(Clock, RunOutRestart)
{
    enum class Do { Nothing, Play, Pause, MenuPlay, MenuStop, Track3 };
    // Local to this test and unrelated to the Step of the scenarios above. atMs counts from the
    // start of the case, and restarts says whether this very tick must send the restart.
    struct Step {
        Do action;
        std::int64_t atMs;
        const char* position;
        bool restarts;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Taken from the window, so the table follows if the limit changes. In the first case the
    // position last moves at 200, so the tick at 200 + still - 1 does nothing and the one at 200 +
    // still restarts. A standstill counts only once the disc has moved since it was started: track
    // 3 may sit at 03:00:00:00 up to 5 * still, and restarts only after it has reached 03:00:00:08
    // and stopped there.
    const std::int64_t still = FormMain::kRunOutStillMs;
    const Case cases[] = {
        {"the disc runs out after playing: restart from track 1, buttons stay",
         {{Do::Play, 0, "01:00:00:00", false},
          {Do::Nothing, 100, "01:00:00:07", false},
          {Do::Nothing, 200, "03:04:10:20", false},
          {Do::Nothing, 300, "03:04:10:20", false},
          {Do::Nothing, 200 + still - 1, "03:04:10:20", false},
          {Do::Nothing, 200 + still, "03:04:10:20", true},
          // Started again: frozen at the start of track 1 while it spins up.
          {Do::Nothing, 300 + still, "01:00:00:00", false},
          {Do::Nothing, 300 + 3 * still, "01:00:00:00", false}}},
        {"the first tick after start-up never restarts",
         {{Do::Play, 0, "01:00:00:00", false}, {Do::Nothing, 3 * still, "01:00:00:00", false}}},
        {"a disc slow to start is no disc run out",
         {{Do::Track3, 0, "03:00:00:00", false},
          {Do::Nothing, 100, "03:00:00:00", false},
          {Do::Nothing, 5 * still, "03:00:00:00", false},
          {Do::Nothing, 5 * still + 100, "03:00:00:08", false},
          {Do::Nothing, 7 * still, "03:00:00:08", true}}},
        {"resume after a pause: the paused position stands still at first",
         {{Do::Play, 0, "01:00:00:00", false},
          {Do::Nothing, 100, "01:00:10:00", false},
          {Do::Pause, 200, "01:00:10:07", false},
          {Do::Nothing, 300 + still, "01:00:10:07", false},
          {Do::Play, 400 + still, "01:00:10:07", false},
          {Do::Nothing, 500 + 2 * still, "01:00:10:07", false},
          {Do::Nothing, 600 + 2 * still, "01:00:10:15", false}}},
        {"stopped with the pause button: nothing restarts",
         {{Do::Play, 0, "01:00:00:00", false},
          {Do::Nothing, 100, "01:00:00:07", false},
          {Do::Pause, 200, "01:00:00:14", false},
          {Do::Nothing, 300, "01:00:00:14", false},
          {Do::Nothing, 300 + 2 * still, "01:00:00:14", false}}},
        {"stopped from the menu: the buttons follow, nothing restarts",
         {{Do::Play, 0, "01:00:00:00", false},
          {Do::Nothing, 100, "01:00:00:07", false},
          {Do::MenuStop, 200, "01:00:00:14", false},
          {Do::Nothing, 300, "01:00:00:14", false},
          {Do::Nothing, 300 + 2 * still, "01:00:00:14", false}}},
        {"played from the menu: held to be playing, so a run-out restarts",
         {{Do::MenuPlay, 0, "01:00:00:00", false},
          {Do::Nothing, 100, "01:00:00:07", false},
          {Do::Nothing, 100 + still, "01:00:00:07", true}}},
        {"moving, stood still less than the limit, moving again",
         {{Do::Play, 0, "01:00:00:00", false},
          {Do::Nothing, 100, "01:00:00:07", false},
          {Do::Nothing, 100 + still - 1, "01:00:00:07", false},
          {Do::Nothing, 100 + still, "01:00:00:20", false},
          {Do::Nothing, 100 + 2 * still - 1, "01:00:00:20", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device = qorv::test::FakeMciDevice();
        FormMain& w = start(3);
        for (const Step& step : c.steps) {
            SCOPED_TRACE("at " + std::to_string(step.atMs) + " ms, " + step.position);
            // Time and position are set before the click, so the click already happens at this
            // step's moment and finds this step's position.
            nowMs = 1'000'000 + step.atMs;
            device.setPosition(step.position);
            switch (step.action) {
            case Do::Nothing: break;
            case Do::Play: w.commandPlay()->click(); break;
            case Do::Pause: w.commandTeishi()->click(); break;
            case Do::MenuPlay: w.m04()->trigger(); break;
            case Do::MenuStop: w.m05()->trigger(); break;
            case Do::Track3: w.commandMusicList(2)->click(); break;
            }
            // The play button is disabled while the window holds the disc to be playing. Read
            // after the click and before the tick, so that a change made by the click is not
            // blamed on the tick.
            const bool playing = !w.commandPlay()->isEnabled();
            tick(step.position);
            std::vector<std::string> sent;
            // The position queries vary in number from tick to tick, so they are left out. What
            // remains must be exactly the restart, stop first and then play, or nothing at all;
            // any other command fails the step.
            for (const std::string& command : device.commands())
                if (command != "status cdaudio position")
                    sent.push_back(command);
            const std::vector<std::string> restart{"stop cdaudio", "play cdaudio from 1"};
            EXPECT_EQ(sent, step.restarts ? restart : std::vector<std::string>());
            EXPECT_EQ(!w.commandPlay()->isEnabled(), playing) << "the tick never moves the buttons";
        }
    }
}

} // namespace
