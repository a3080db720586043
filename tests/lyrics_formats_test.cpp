// The lyrics formats as pure functions: time stamps, the round trip of the
// demo disc through every format and the data file, and what the readers
// make of the LRC, Enhanced LRC and ASS files found elsewhere.

#include "disc/CdFormat.h"
#include "lyrics/LyricsFile.h"
#include "lyrics/LyricsImport.h"
#include "lyrics/LyricsTime.h"
#include "lyrics/TrackLyrics.h"
#include "profile/Cp932.h"
#include "profile/Profile.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qorv::lyrics {
void PrintTo(const Reading& reading, std::ostream* out)
{
    *out << "{line " << reading.line << ", from " << reading.first << ", " << reading.count << " characters, \""
         << reading.text << "\"}";
}
} // namespace qorv::lyrics

namespace {

using namespace qorv::lyrics;
using qorv::test::ReadBytes;
using qorv::test::ScratchFolder;

const std::string kDemoLyrics = std::string(QORV_BIN_DIR) + "/demo/qorv-demo.qlt";

// The demo disc's key: the name of the first section of its lyrics file.
std::string DemoDiscKey()
{
    const std::string bytes = ReadBytes(kDemoLyrics);
    return bytes.substr(1, bytes.find(']') - 1);
}

struct Expected {
    std::string text;
    int start;
    std::vector<int> charTimes;
};

// The lines a reader made, and the input lines its notes name (each note
// said in both languages).
void ExpectParsed(const ParsedLyrics& parsed, const std::vector<Expected>& lines, const std::vector<int>& noteLines,
                  const char* name)
{
    EXPECT_EQ(parsed.lines.size(), lines.size()) << name;
    for (std::size_t n = 0; n < std::min(lines.size(), parsed.lines.size()); ++n) {
        EXPECT_EQ(parsed.lines[n].text, lines[n].text) << name << " line " << n;
        EXPECT_EQ(parsed.lines[n].start, lines[n].start) << name << " line " << n;
        EXPECT_EQ(parsed.lines[n].charTimes, lines[n].charTimes) << name << " line " << n;
    }
    std::vector<int> noted;
    for (const Note& note : parsed.notes) {
        noted.push_back(note.line);
        EXPECT_FALSE(note.reason.empty() || note.reasonJa.empty()) << name;
    }
    EXPECT_EQ(noted, noteLines) << name;
}

TEST(LyricsTime, FramesSurviveCentisecondsAndStampsReadInEveryForm)
{
    // Every frame of 100 minutes comes back from centiseconds unchanged, and
    // centiseconds come back within one frame (1/75 s), then stay put.
    for (int frames = 0; frames < 100 * 60 * kFramesPerSecond; ++frames)
        ASSERT_EQ(CentisecondsToFrames(FramesToCentiseconds(frames)), frames) << frames;
    for (int cs = 0; cs < 60000; ++cs) {
        const int once = FramesToCentiseconds(CentisecondsToFrames(cs));
        ASSERT_LE(std::abs(once - cs) * kFramesPerSecond, 100) << cs;
        ASSERT_EQ(FramesToCentiseconds(CentisecondsToFrames(once)), once) << cs;
    }
    const struct {
        const char* text;
        std::optional<long long> ms;
    } stamps[] = {
        {"01:02", 62000},       {"01:02.5", 62500},       {"01:02.50", 62500}, {"01:02.503", 62503},
        {"01:01:02.50", 3662500}, {"123:00.00", 7380000}, {"1:2", std::nullopt}, {"01:60.00", std::nullopt},
        {"01:02.", std::nullopt}, {"01:02.1234", std::nullopt}, {"ab:cd", std::nullopt}, {"ti:x", std::nullopt},
        {"01:75:00.00", std::nullopt},
    };
    for (const auto& stamp : stamps)
        EXPECT_EQ(ParseLrcStamp(stamp.text), stamp.ms) << stamp.text;
    EXPECT_EQ(FormatAssTime(FramesToCentiseconds(*qorv::cd::ParseTrackTime("61:02:74"))), "1:01:02.99");
}

// A hand-edited time that the clock never shows is no time of the lyrics:
// the line and its characters count as untimed, so nothing exports it.
TEST(TrackLyrics, ReadsOnlyTimesTheClockShows)
{
    ScratchFolder folder;
    const std::string data = folder.file("edited.qlt");
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"W0", "あい"}, {"T0", "00:99:99"}, {"W1", "うえ"}, {"T1", "00:02:00"}, {"S1-0", "00:02:00"},
             {"S1-1", "00:02:75"}, {"W2", "お"}, {"T2", "9:00:03:00"}})
        ASSERT_TRUE(qorv::WriteIniString("K-1", key, value, data));
    const TrackLyrics lyrics = ReadTrackLyrics(data, "K", 1);
    ASSERT_EQ(lyrics.lines.size(), 3u);
    EXPECT_EQ(lyrics.lines[0].start, std::nullopt);
    EXPECT_EQ(lyrics.lines[1].start, 150);
    EXPECT_EQ(lyrics.lines[1].charTimes, std::vector<int>{150});
    EXPECT_EQ(lyrics.lines[2].start, 225); // by its last 8 characters, as the clock reads it
}

// An Enhanced LRC line of two stamped characters over a line that had four
// character times: the two new ones are stored and the old S0-2 and S0-3
// go, so the clock never colours characters by times of the old line.
TEST(LyricsImport, AShorterTimedLineTakesTheOldCharacterTimesAway)
{
    ScratchFolder folder;
    const std::string data = folder.file("q.qlt");
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"W0", "あいうえ"}, {"T0", "00:01:00"}, {"S0-0", "00:01:00"}, {"S0-1", "00:01:10"},
             {"S0-2", "00:01:20"}, {"S0-3", "00:01:30"}})
        ASSERT_TRUE(qorv::WriteIniString("K-1", key, value, data));
    const ParsedLyrics parsed = ParseLyricsFile("[00:02.00]<00:02.00>か<00:02.50>き\n");
    ASSERT_EQ(parsed.format, Format::EnhancedLrc);
    const ImportPlan plan = PlanImport(parsed, ReadTrackLyrics(data, "K", 1), "K", 1, true);
    ASSERT_TRUE(SaveImport(plan, data)) << qorv::LastWriteIniError();
    const auto value = [&](const char* key) { return qorv::ReadIniString("K-1", key, "(none)", data); };
    EXPECT_EQ(value("W0"), "かき");
    EXPECT_EQ(value("T0"), "00:02:00");
    EXPECT_EQ(value("S0-0"), "00:02:00");
    EXPECT_EQ(value("S0-1"), "00:02:38");
    EXPECT_EQ(value("S0-2"), "(none)");
    EXPECT_EQ(value("S0-3"), "(none)");
}

// A line of megabytes is read only as far as it can be stored (255 bytes of
// the data file), in every reader, and the note says it was longer.
TEST(LyricsImport, AHugeLineIsReadOnlyAsFarAsItCanBeStored)
{
    std::string huge;
    for (int i = 0; i < 1'000'000; ++i)
        huge += "あ";
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"LRC", "[00:01.00]" + huge + "\n"},
        {"Enhanced LRC", "[00:01.00]<00:01.00>" + huge + "<00:02.00>い\n"},
        {"ASS", "[Events]\nDialogue: 0,0:00:01.00,0:00:05.00,Default,,0,0,0,,{\\k50}" + huge + "\n"},
        {"plain text", huge + "\n"},
    };
    for (const auto& c : cases) {
        const ParsedLyrics parsed = ParseLyricsFile(c.file);
        ASSERT_EQ(parsed.lines.size(), 1u) << c.name;
        const std::string& text = parsed.lines[0].text;
        EXPECT_GT(text.size(), kMostLineBytesKept) << c.name;
        EXPECT_LE(text.size(), kMostLineBytesKept + 3) << c.name;
        EXPECT_LE(parsed.lines[0].charTimes.size(), text.size() / 3) << c.name;
        const ImportPlan plan = PlanImport(parsed, TrackLyrics{}, "K", 1, true);
        ASSERT_FALSE(plan.values.empty()) << c.name;
        EXPECT_EQ(plan.values[0].first, "W0");
        EXPECT_EQ(qorv::cp932::Encode(plan.values[0].second).size(), 254u) << c.name; // 127 characters of 2 bytes
        ASSERT_FALSE(plan.notes.empty()) << c.name;
        EXPECT_NE(plan.notes.back().reason.find("takes more than 1020 bytes"), std::string::npos)
            << c.name << ": " << plan.notes.back().reason;
    }
}

// Times the data file cannot hold (past 99:59:74) are refused line by line
// and noted, never stored as another time; an ASS override block that is
// never closed keeps its text.
TEST(LyricsImport, RefusesTimesPastWhatTheDataFileHoldsAndKeepsUnclosedBlocks)
{
    const auto f = [](long long ms) { return static_cast<int>(MillisecondsToFrames(ms)); };
    const std::string events = "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
    const struct {
        const char* name;
        std::string file;
        std::vector<Expected> lines;
        std::vector<int> noteLines;
    } cases[] = {
        {"the last LRC time is kept", "[99:59.99]a\n", {{"a", 449999, {}}}, {}},
        {"100 minutes", "[00:01.00]a\n[100:00.00]b\n", {{"a", f(1000), {}}}, {2}},
        {"minutes that overflow an int", "[555555550:00.00]b\n[00:02.00]a\n", {{"a", f(2000), {}}}, {1, 2}},
        {"hours", "[02:00:00.00]b\n[00:02.00]a\n", {{"a", f(2000), {}}}, {1, 2}},
        {"a word stamp past the end", "[99:59.00]<99:59.00>a<100:00.10>b\n[00:02.00]c\n", {{"c", f(2000), {}}}, {1, 2}},
        {"a negative offset that moves a time past the end", "[offset:-2000]\n[99:59.00]a\n[00:02.00]c\n",
         {{"c", f(4000), {}}}, {2, 3}},
        {"an offset of more than a day is ignored", "[offset:99999999999999999]\n[00:02.00]c\n", {{"c", f(2000), {}}},
         {1}},
        {"an ASS start of a billion hours",
         events + "Dialogue: 0,999999999:00:01.00,999999999:00:02.00,Default,,0,0,0,,x\n"
                  "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,y\n",
         {{"y", f(1000), {}}}, {3, 4}},
        {"an ASS syllable past the end",
         events + "Dialogue: 0,1:39:59.90,1:40:09.00,Default,,0,0,0,,{\\k50}a{\\k200}b\n", {}, {3}},
        {"an ASS block never closed",
         events + "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\k50}あ{\\k50 い\n",
         {{"あ{\\k50 い", f(1000), std::vector<int>(8, f(1000))}}, {3}},
    };
    for (const auto& c : cases) {
        const ParsedLyrics parsed = ParseLyricsFile(c.file);
        ExpectParsed(parsed, c.lines, c.noteLines, c.name);
    }
}

// The demo's three tracks out in each format and back in, through a fresh
// Shift_JIS data file: every line, start and character time comes back, and a
// second export is the same bytes as the first. 十 and ソ carry the trail byte
// 0x5C in Shift_JIS.
TEST(LyricsRoundTrip, DemoTracksThroughEveryFormatAndTheDataFile)
{
    const std::string key = DemoDiscKey();
    ScratchFolder folder;
    for (const Format format : {Format::Lrc, Format::EnhancedLrc, Format::Ass, Format::Text}) {
        for (int track = 1; track <= 3; ++track) {
            const TrackLyrics demo = ReadTrackLyrics(kDemoLyrics, key, track);
            ASSERT_EQ(demo.lines.size(), 6u);
            const std::string exported = ExportLyrics(demo, format);
            const ParsedLyrics parsed = ParseLyricsFile(exported);
            ASSERT_FALSE(parsed.error) << parsed.error->reason;
            EXPECT_EQ(parsed.format, format) << track;
            EXPECT_TRUE(parsed.notes.empty()) << parsed.notes.front().reason;

            const std::string data = folder.file("round-" + std::to_string(static_cast<int>(format)) + ".qlt");
            const ImportPlan plan = PlanImport(parsed, ReadTrackLyrics(data, "K", track), "K", track, true);
            ASSERT_TRUE(SaveImport(plan, data)) << qorv::LastWriteIniError();
            const TrackLyrics back = ReadTrackLyrics(data, "K", track);
            ASSERT_EQ(back.lines.size(), demo.lines.size());
            for (std::size_t n = 0; n < demo.lines.size(); ++n) {
                EXPECT_EQ(back.lines[n].text, demo.lines[n].text);
                if (format == Format::Text) {
                    EXPECT_EQ(back.lines[n].start, std::nullopt);
                    continue;
                }
                // Whole centiseconds in the formats: within a frame of the original.
                ASSERT_TRUE(back.lines[n].start);
                EXPECT_LE(std::abs(*back.lines[n].start - *demo.lines[n].start), 1);
                ASSERT_EQ(back.lines[n].charTimes.size(), format == Format::Lrc ? 0 : demo.lines[n].charTimes.size());
                for (std::size_t k = 0; k < back.lines[n].charTimes.size(); ++k)
                    EXPECT_LE(std::abs(back.lines[n].charTimes[k] - demo.lines[n].charTimes[k]), 1) << n << "-" << k;
            }
            TrackLyrics titled = back;
            titled.title = demo.title;
            titled.discTitle = demo.discTitle;
            // Plain LRC brings no character times back, so the last line's
            // end comes from its start: all but that end line are the same.
            const auto withoutEnd = [format](const std::string& lrc) {
                return format == Format::Lrc ? lrc.substr(0, lrc.rfind('[')) : lrc;
            };
            EXPECT_EQ(withoutEnd(ExportLyrics(titled, format)), withoutEnd(exported))
                << "format " << static_cast<int>(format) << " track " << track;
        }
    }
    // The file the round trips wrote holds 十 and ソ as Shift_JIS.
    const std::string bytes = ReadBytes(folder.file("round-2.qlt"));
    EXPECT_NE(bytes.find(qorv::cp932::Encode("ソラシドうたおう")), std::string::npos);
}

// Files found elsewhere: what each reader makes of them, and what it reports.
TEST(LyricsImport, ReadsTheFormsFoundElsewhere)
{
    const auto f = [](long long ms) { return static_cast<int>(MillisecondsToFrames(ms)); };
    const struct {
        const char* name;
        std::string file;
        Format format;
        std::vector<Expected> lines;
        std::vector<int> noteLines; // lines that the reader reports
        std::vector<Reading> readings = {};
    } cases[] = {
        {"every stamp form", "[00:01]a\n[00:02.5]b\n[00:03.250]c\n[00:00:04.00]d\n", Format::Lrc,
         {{"a", f(1000), {}}, {"b", f(2500), {}}, {"c", f(3250), {}}, {"d", f(4000), {}}}, {}},
        {"positive offset is earlier, negative later", "[offset:+500]\n[00:02.50]あ\n", Format::Lrc,
         {{"あ", f(2000), {}}}, {}},
        {"negative offset", "[offset:-250]\n[00:02.50]あ\n", Format::Lrc, {{"あ", f(2750), {}}}, {}},
        {"offset before zero starts at zero", "[offset:3000]\n[00:02.00]あ\n", Format::Lrc, {{"あ", 0, {}}}, {0}},
        {"multi-stamp line once per time, in time order", "[00:21.10][00:05.00]サビ\n[00:10.00]間\n", Format::Lrc,
         {{"サビ", f(5000), {}}, {"間", f(10000), {}}, {"サビ", f(21100), {}}}, {}},
        {"ID tags are read, not lines", "[ti:朝]\n[ar:誰か]\n[length:03:20]\n[#:note]\n[00:01.00]x\n", Format::Lrc,
         {{"x", f(1000), {}}}, {}},
        {"lines out of order are sorted and reported", "[00:10.00]後\n[00:05.00]先\n", Format::Lrc,
         {{"先", f(5000), {}}, {"後", f(10000), {}}}, {2}},
        {"brackets after the time tags are text", "[00:01.00][intro] a\n", Format::Lrc,
         {{"[intro] a", f(1000), {}}}, {}},
        {"malformed tags skip their line", "[00:01.00]a\n[0x:12.00]b\n[00:03.00<c\nnot tagged\n[00:04.00][00:0x]d\n[00:05.00]e\n",
         Format::Lrc, {{"a", f(1000), {}}, {"e", f(5000), {}}}, {2, 3, 4, 5}},
        {"a word stamp covers its word; blanks take the word before",
         "[00:01.00]<00:01.00>はる <00:02.00>なつ<00:03.00> あき<00:04.00>\n", Format::EnhancedLrc,
         {{"はる なつ あき", f(1000), {f(1000), f(1000), f(1000), f(2000), f(2000), f(2000), f(3000), f(3000)}}}, {}},
        {"text before the first word stamp starts with the line",
         "[00:01.00]ｶﾗ<00:01.50>ｵｹ\n", Format::EnhancedLrc, {{"ｶﾗｵｹ", f(1000), {f(1000), f(1000), f(1500), f(1500)}}},
         {}},
        {"word stamps of a repeated line move with it", "[00:01.00][00:11.00]<00:01.00>a<00:02.00>b\n",
         Format::EnhancedLrc, {{"ab", f(1000), {f(1000), f(2000)}}, {"ab", f(11000), {f(11000), f(12000)}}}, {}},
        {"a word earlier than the one before moves up", "[00:01.00]<00:03.00>a<00:02.00>b\n", Format::EnhancedLrc,
         {{"ab", f(1000), {f(3000), f(3000)}}}, {1}},
        {"a '<' that opens no stamp is text", "[00:01.00]<00:01.00>I <3 <you>\n", Format::EnhancedLrc,
         {{"I <3 <you>", f(1000), std::vector<int>(10, f(1000))}}, {}},
        {"word stamps written as time tags inside the line",
         "[00:01.000]はる [00:02.000]なつ[00:03.000] あき[00:04.000]\n[00:05.00][intro]\n", Format::EnhancedLrc,
         {{"はる なつ あき", f(1000), {f(1000), f(1000), f(1000), f(2000), f(2000), f(2000), f(3000), f(3000)}},
          {"[intro]", f(5000), {}}},
         {}},
        {"blanks on both sides of a word stamp are one", "[00:01.00]<00:01.00>spark <00:02.00> light\n",
         Format::EnhancedLrc,
         {{"spark light", f(1000), {f(1000), f(1000), f(1000), f(1000), f(1000), f(1000), f(2000), f(2000), f(2000),
                                    f(2000), f(2000)}}},
         {}},
        {"a malformed word stamp skips the line", "[00:01.00]<00:0x.00>a\n[00:02.00]b\n", Format::Lrc,
         {{"b", f(2000), {}}}, {1}},
        {"ASS karaoke with a lead-in, \\kf and \\N",
         "[Script Info]\nTitle: x\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, "
         "Text\nComment: 0,0:00:00.00,0:00:01.00,Default,,0,0,0,,skip\n"
         "Dialogue: 0,0:00:01.00,0:00:05.00,Default,,0,0,0,,{\\k50}{\\kf30\\b1}あ,い{\\k20}\\Nう\n",
         Format::Ass, {{"あ,い う", f(1000), {f(1500), f(1500), f(1500), f(1500), f(1800)}}}, {}},
        {"ASS \\K and \\kf turn red at their start; a line read ahead on another layer waits for the one it overlaps",
         "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
         "Dialogue: 0,0:00:01.00,0:00:05.00,Default,,0,0,0,,{\\K100}か{\\kf100}ら{\\K100}す\n"
         "Dialogue: 1,0:00:02.00,0:00:07.00,Default,,0,0,0,,{\\k300}{\\k100}上\n",
         Format::Ass, {{"からす", f(1000), {f(1000), f(2000), f(3000)}}, {"上", f(5000), {f(5000)}}}, {}},
        {"an ASS line drawn again on another layer with the same Start and End is read once, karaoke kept",
         "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
         "Dialogue: 0,0:00:01.00,0:00:03.00,Outline,,0,0,0,,{\\bord4}あい\n"
         "Dialogue: 1,0:00:01.00,0:00:03.00,Default,,0,0,0,,{\\k50}あ{\\k50}い\n"
         "Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,{\\k50}う\n",
         Format::Ass, {{"あい", f(1000), {f(1000), f(1500)}}, {"う", f(3000), {f(3000)}}}, {3}},
        {"an ASS line sung over the one before cuts it short, and says so",
         "[Events]\nDialogue: 0,0:00:01.00,0:00:05.00,Default,,0,0,0,,{\\k100}あ{\\k300}い\n"
         "Dialogue: 1,0:00:01.50,0:00:04.00,Default,,0,0,0,,{\\k50}う\n",
         Format::Ass, {{"あい", f(1000), {f(1000), f(2000)}}, {"う", f(1500), {f(1500)}}}, {3}},
        {"ASS furigana: the text before each bar, the readings kept apart",
         "[Events]\nDialogue: 0,0:00:01.00,0:00:05.00,Default,,0,0,0,, {\\k50}空|そら{\\k50}を {\\k50}飛|と{\\k50}#|ぶ{\\k50}a | b\n",
         Format::Ass, {{"空を 飛a | b", f(1000), {f(1000), f(1500), f(1500), f(2000), f(3000), f(3000), f(3000), f(3000), f(3000)}}},
         {2}, {{0, 0, 1, "そら"}, {0, 3, 1, "とぶ"}}},
        {"ASS lines out of order are sorted; malformed Dialogue skipped",
         "[Events]\nDialogue: 0,0:00:09.00,0:00:10.00,Default,,0,0,0,,b\nDialogue: 0,0:00:02.00,0:00:03.00,Default,,0,0,0,,a\n"
         "Dialogue: 0,9:x,0:00:03.00,Default,,0,0,0,,c\n",
         Format::Ass, {{"a", f(2000), {}}, {"b", f(9000), {}}}, {3, 4}},
    };
    for (const auto& c : cases) {
        const ParsedLyrics parsed = ParseLyricsFile(c.file);
        ASSERT_FALSE(parsed.error) << c.name << ": " << parsed.error->reason;
        EXPECT_EQ(parsed.format, c.format) << c.name;
        ExpectParsed(parsed, c.lines, c.noteLines, c.name);
        EXPECT_EQ(parsed.readings, c.readings) << c.name;
    }
}

// Encodings found elsewhere, and files that are not lyrics at all.
TEST(LyricsImport, ReadsEveryEncodingAndRefusesWhatIsNoLyrics)
{
    const std::string lrc = "[00:01.00]十ソ表ｶﾅ\n";
    const struct {
        const char* name;
        std::string bytes;
        std::string encodingOrError; // the encoding found, or a word of the reason
    } cases[] = {
        {"UTF-8", lrc, "UTF-8"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + lrc, "UTF-8"},
        {"UTF-16LE", qorv::test::Utf16Bytes(u"[00:01.00]十ソ表ｶﾅ\n", false), "UTF-16LE"},
        {"UTF-16BE", qorv::test::Utf16Bytes(u"[00:01.00]十ソ表ｶﾅ\n", true), "UTF-16BE"},
        {"UTF-16LE without a byte-order mark", qorv::test::Utf16Bytes(u"[00:01.00]十ソ表ｶﾅ\n", false).substr(2), "UTF-16LE"},
        {"UTF-16BE without a byte-order mark", qorv::test::Utf16Bytes(u"[00:01.00]十ソ表ｶﾅ\n", true).substr(2), "UTF-16BE"},
        {"NULs on one side that make no UTF-16", std::string("\x41\x00\x01\xD8", 4), "binary"},
        {"Shift_JIS", qorv::cp932::Encode(lrc), "Shift_JIS"},
        {"empty", "", "empty"},
        {"blanks only", " \r\n\t\n", "empty"},
        {"binary", std::string("\x7F" "ELF\x02\x01\x01\0\0\0", 10), "binary"},
        {"HTML", "<!DOCTYPE html>\n<html><body>[00:01.00]x</body></html>", "HTML"},
        {"bad UTF-8 after a byte-order mark", "\xEF\xBB\xBF[00:01.00]\xFF", "UTF-8"},
        {"neither UTF-8 nor Shift_JIS", "[00:01.00]\x85\x40\xFF\xFF", "neither"},
        {"an LRC of ID tags only", "[ti:x]\n[ar:y]\n", "no line"},
    };
    for (const auto& c : cases) {
        const DecodedText decoded = DecodeLyricsFile(c.bytes);
        const ParsedLyrics parsed = ParseLyricsFile(c.bytes);
        if (!parsed.error) {
            EXPECT_EQ(decoded.encoding, c.encodingOrError) << c.name;
            ASSERT_EQ(parsed.lines.size(), 1u) << c.name;
            EXPECT_EQ(parsed.lines[0].text, "十ソ表ｶﾅ") << c.name;
        } else {
            EXPECT_NE(parsed.error->reason.find(c.encodingOrError), std::string::npos)
                << c.name << ": " << parsed.error->reason;
        }
    }
}

TEST(LyricsExport, EnhancedLrcAndAssGroupCharactersAndEndAtTheNextLine)
{
    TrackLyrics lyrics;
    lyrics.lines = {{"ab c", 75, {75, 75, 150, 150}}, {"de", 300, {330}}};
    EXPECT_EQ(ExportLyrics(lyrics, Format::EnhancedLrc),
              "[00:01.00]<00:01.00>ab<00:02.00> c<00:04.00>\n[00:04.00]<00:04.40>de<00:06.40>\n[00:06.40]\n");
    // The last line's untimed e takes the word before in Enhanced LRC; in ASS
    // it stays black to the end, and comes back untimed. A 76-minute line does
    // not drift: the durations add up to the rounded boundaries.
    const std::string ass = ExportLyrics(lyrics, Format::Ass);
    EXPECT_NE(ass.find("Dialogue: 0,0:00:01.00,0:00:04.00,Default,,0,0,0,,{\\k0}{\\k100}ab{\\k200} c\n"),
              std::string::npos) << ass;
    EXPECT_NE(ass.find("Dialogue: 0,0:00:04.00,0:00:06.40,Default,,0,0,0,,{\\k40}{\\k200}d{\\k0}e\n"),
              std::string::npos) << ass;
    // Read back, the blank goes with the word before it, as it does in files
    // found elsewhere; a blank turns red unseen.
    EXPECT_EQ(ParseLyricsFile(ass).lines,
              (std::vector<LyricLine>{{"ab c", 75, {75, 75, 75, 150}}, {"de", 300, {330}}}));
    // Tag values never start a line of their own, and hold no ']' that
    // would end them early.
    TrackLyrics tagged;
    tagged.title = "t\n[00:00.50]injected";
    tagged.tags = {{"ar", "a\r\n[00:00.60]x"}, {"length", "03:20"}};
    tagged.lines = {{"x", 75, {}}};
    const std::string lrc = ExportLyrics(tagged, Format::Lrc);
    EXPECT_EQ(lrc, "[ti:t ［00:00.50］injected]\n[ar:a  ［00:00.60］x]\n[length:03:20]\n[00:01.00]x\n[00:03.00]\n");
    EXPECT_EQ(ParseLyricsFile(lrc).lines, tagged.lines);
    TrackLyrics untimed;
    untimed.lines = {{"黒", 75, {}}};
    EXPECT_NE(ExportLyrics(untimed, Format::Ass).find(",,{\\k200}{\\k0}黒\n"), std::string::npos);
    EXPECT_EQ(ParseLyricsFile(ExportLyrics(untimed, Format::Ass)).lines, untimed.lines);
    TrackLyrics longLine;
    longLine.lines = {{"", 1, {}}};
    for (int k = 0; k < 100; ++k) {
        longLine.lines[0].text += "x";
        longLine.lines[0].charTimes.push_back(1 + k * 3421);
    }
    const ParsedLyrics back = ParseLyricsFile(ExportLyrics(longLine, Format::Ass));
    ASSERT_EQ(back.lines.size(), 1u);
    EXPECT_EQ(back.lines[0].charTimes, longLine.lines[0].charTimes);
}

} // namespace
