// qorv-lyrics on real files: the import's one edit of the data file, its
// refusals and warnings, export of a whole disc, and ffmpeg reading our LRC.

#include "lyrics/LyricsTime.h"
#include "lyrics/TrackLyrics.h"
#include "profile/Cp932.h"
#include "support/FileBytes.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

using qorv::test::ReadBytes;
using qorv::test::RunToolStreams;
using qorv::test::ScratchFolder;
using qorv::test::WriteBytes;

// The demo data file is looked up under the build's binary folder, which the build passes in as a
// macro.
const std::string kDemoLyrics = std::string(QORV_BIN_DIR) + "/demo/qorv-demo.qlt";

// Literals here are UTF-8 while the data file holds Shift_JIS, so both the input and the expected
// bytes pass through this before a byte-for-byte comparison.
std::string Sjis(const std::string& utf8)
{
    return qorv::cp932::Encode(utf8);
}

// A track with more lines and times than the imports bring, a key the
// program does not know, and a neighbouring track.
const std::string kData = Sjis("[K]\r\nTitle=盤\r\n[K-2]\r\nTitle=\r\nMemo=keep\r\nW0=古い\r\nT0=00:01:00\r\nS0-0=00:01:00\r\n"
                               "S0-1=00:01:30\r\nS0-2=00:01:40\r\nW1=二行目\r\nT1=00:03:00\r\nw2=三\r\nt2=00:05:00\r\n"
                               "S2-0=00:05:10\r\nW05=odd\r\n[K-3]\r\nW0=隣\r\nT0=00:00:10\r\n");

// Exit code 2 stands for a refusal that wrote nothing. Only an import that brings times needs
// --replace on a track that has some; plain text goes through without it.
TEST(QorvLyricsTool, ImportIsOneEditThatAsksBeforeReplacingTimes)
{
    ScratchFolder folder;
    const std::string data = folder.file("qorv.qlt");
    const std::string lrc = folder.file("in.lrc");
    // The second tag is at 2.50 s, and half a second is 37.5 frames, stored as 38. The third
    // character has no tag of its own and takes the time of the one before it, hence 00:02:38 for
    // both S0-1 and S0-2.
    WriteBytes(lrc, "[ti:新しい題]\n[00:02.00]<00:02.00>新<00:02.50>しい\n[00:04.00]次\n");

    WriteBytes(data, kData);
    const auto refused = RunToolStreams("qorv-lyrics", {"import", data, "K", "2", lrc});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("has times already; --replace"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadBytes(data), kData);

    // The new lyrics have two lines, so the third line's w2, t2 and S2-0 must go as well; the
    // lower-case keys show that line keys match without regard to case.
    const auto replaced = RunToolStreams("qorv-lyrics", {"import", "--replace", data, "K", "2", lrc});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_EQ(replaced.err, "");
    // Lines, starts and character times replaced in place; the stale ones
    // gone; Memo, W05 (no line key of the program) and track 3 kept; the
    // empty title filled from ti.
    EXPECT_EQ(ReadBytes(data), Sjis("[K]\r\nTitle=盤\r\n[K-2]\r\nTitle=新しい題\r\nMemo=keep\r\nW0=新しい\r\nT0=00:02:00\r\n"
                                    "S0-0=00:02:00\r\nS0-1=00:02:38\r\nS0-2=00:02:38\r\nW1=次\r\nT1=00:04:00\r\n"
                                    "W05=odd\r\n[K-3]\r\nW0=隣\r\nT0=00:00:10\r\n"));

    // Plain text brings lines only and leaves the times alone, as the lyrics entry does.
    WriteBytes(data, kData);
    const std::string text = folder.file("in.txt");
    WriteBytes(text, "一\n二\n");
    // The text has two lines, so w2 is removed, but t2 and S2-0 stay because this kind of import
    // touches no time key.
    const auto lines = RunToolStreams("qorv-lyrics", {"import", data, "K", "2", text});
    ASSERT_EQ(lines.exitCode, 0) << lines.err;
    EXPECT_EQ(ReadBytes(data), Sjis("[K]\r\nTitle=盤\r\n[K-2]\r\nTitle=\r\nMemo=keep\r\nW0=一\r\nT0=00:01:00\r\n"
                                    "S0-0=00:01:00\r\nS0-1=00:01:30\r\nS0-2=00:01:40\r\nW1=二\r\nT1=00:03:00\r\n"
                                    "t2=00:05:00\r\nS2-0=00:05:10\r\nW05=odd\r\n[K-3]\r\nW0=隣\r\nT0=00:00:10\r\n"));
}

TEST(QorvLyricsTool, NamesFileLineAndReasonAndLeavesTheDataFileOnFailure)
{
    ScratchFolder folder;
    const std::string data = folder.file("qorv.qlt");
    const std::string in = folder.file("in.lrc");
    std::string longLine;
    // The character takes two bytes in Shift_JIS and three in UTF-8, so 130 of them make the 260
    // bytes named in the warning.
    for (int i = 0; i < 130; ++i)
        longLine += "表";
    // An empty input means that no lyrics file is written for the case. The cases that succeed
    // import into track 4, which kData lacks, so no stored times stand in the way and --replace is
    // not needed. Warnings leave the exit code at 0; refusals give 2. The binary input states its
    // length because it begins with a zero byte, which would otherwise end the string.
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int exitCode;
        std::vector<std::string> said; // in standard error
        bool changes;
    } cases[] = {
        {"emoji and a long line are warned by line", {"import", data, "K", "4", in},
         "[00:01.00]歌😀\n[00:02.00]" + longLine + "\n[99:00.00]遅い\n[length:03:00]\n", 0,
         {in + ":1: holds characters Shift_JIS cannot hold", in + ":2: takes 260 bytes; stored cut",
          in + ":3: time 99:00:00 is past the track's length 03:00:00; kept"},
         true},
        {"a malformed tag is named", {"import", data, "K", "4", in}, "[00:01.00]a\n[00:0x]b\n", 0,
         {in + ":2: malformed time tag; line skipped"}, true},
        {"binary", {"import", data, "K", "3", in}, std::string("\0\x01\x02", 3), 2,
         {in + ": binary data, not a lyrics file; " + data + " is unchanged"}, false},
        {"HTML", {"import", data, "K", "3", in}, "<html><body>x</body></html>", 2, {"an HTML page"}, false},
        {"missing input", {"import", data, "K", "3", folder.file("none.lrc")}, "", 2, {"cannot read"}, false},
        {"bad track", {"import", data, "K", "x", in}, "[00:01.00]a\n", 2, {"track x is no track number"}, false},
        {"unknown format", {"export", "--format", "srt", data, "K", "2"}, "", 2, {"unknown format srt"}, false},
        {"export of a track with no lines", {"export", data, "K", "9"}, "", 2, {"[K-9] holds no lyric lines"}, false},
        {"usage", {"import", data}, "", 2, {"usage: qorv-lyrics"}, false},
    };
    for (const auto& c : cases) {
        WriteBytes(data, kData);
        // The lyrics file of the case before must not linger, or a case without input would find
        // one.
        std::filesystem::remove(in);
        if (!c.input.empty())
            WriteBytes(in, c.input);
        const auto outcome = RunToolStreams("qorv-lyrics", c.args);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name << ": " << outcome.err;
        for (const std::string& said : c.said)
            EXPECT_NE(outcome.err.find(said), std::string::npos) << c.name << ": " << outcome.err;
        // Comparing whole files also proves that a refused import did not rewrite the data file in
        // some other form.
        EXPECT_EQ(ReadBytes(data) != kData, c.changes) << c.name;
    }
    // The long line is stored cut to its first 127 characters (254 bytes).
    WriteBytes(data, kData);
    WriteBytes(in, "[00:01.00]<00:01.00>" + longLine + "\n");
    ASSERT_EQ(RunToolStreams("qorv-lyrics", {"import", data, "K", "3", in}).exitCode, 2); // track 3 has a time
    ASSERT_EQ(RunToolStreams("qorv-lyrics", {"import", "--replace", data, "K", "3", in}).exitCode, 0);
    const qorv::lyrics::TrackLyrics stored = qorv::lyrics::ReadTrackLyrics(data, "K", 3);
    ASSERT_EQ(stored.lines.size(), 1u);
    // The result is UTF-8 again, three bytes to a character, so 127 characters are 381 bytes here
    // although they took 254 in the file. One more would make 256 stored bytes, past the 255 that
    // are read back.
    EXPECT_EQ(stored.lines[0].text, longLine.substr(0, 127 * 3));
    // The single tag on the first character gives every later one its time, and the times are cut
    // together with the text, so none points past the stored line.
    EXPECT_EQ(stored.lines[0].charTimes.size(), 127u);

    // A save that fails (the temporary file's name is too long, even for
    // root) exits 1 and leaves the data file as it was.
    const std::string longName = folder.file(std::string(240, 'd') + ".qlt");
    WriteBytes(longName, kData);
    // The lyrics file still holds a valid line and --replace is given, so the import gets as far
    // as the save. That is why the code is 1 and not the 2 of a refusal.
    const auto failed = RunToolStreams("qorv-lyrics", {"import", "--replace", longName, "K", "2", in});
    EXPECT_EQ(failed.exitCode, 1) << failed.err;
    EXPECT_NE(failed.err.find("cannot save " + longName + ": "), std::string::npos) << failed.err;
    EXPECT_EQ(ReadBytes(longName), kData);
}

TEST(QorvLyricsTool, ExportsAWholeDiscUnderSafeNames)
{
    ScratchFolder folder;
    const std::string data = folder.file("qorv.qlt");
    WriteBytes(data, Sjis("[K-1]\r\nTitle=a/b:c?*.\r\nW0=x\r\nT0=00:01:00\r\n[K-2]\r\nW0=untimed\r\n"
                          "[K-12]\r\nTitle=..\\隠す\r\nW0=y\r\nT0=00:02:00\r\n"));
    const std::string dir = folder.file("out");
    const auto outcome = RunToolStreams("qorv-lyrics", {"export", "--all", data, "K", dir});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("track 2: has lines but no times"), std::string::npos) << outcome.err;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"01 a_b_c__.lrc", "12 .._隠す.lrc"}));
    EXPECT_EQ(ReadBytes(dir + "/01 a_b_c__.lrc"), "[ti:a/b:c?*.]\n[00:01.00]x\n[00:03.00]\n");

    const auto text = RunToolStreams("qorv-lyrics", {"export", "--all", "--format", "txt", data, "K", dir});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(ReadBytes(dir + "/02.txt"), "untimed\n");
    EXPECT_EQ(text.out, dir + "/01 a_b_c__.txt\n" + dir + "/02.txt\n" + dir + "/12 .._隠す.txt\n");

    // A file that cannot be saved (a folder stands in its way) fails alone:
    // the others are written, each named, and so is the failure.
    std::filesystem::remove(dir + "/02.txt");
    std::filesystem::create_directories(dir + "/02.txt/held");
    std::filesystem::remove(dir + "/01 a_b_c__.txt");
    const auto partial = RunToolStreams("qorv-lyrics", {"export", "--all", "--format", "txt", data, "K", dir});
    EXPECT_EQ(partial.exitCode, 1);
    EXPECT_EQ(partial.out, dir + "/01 a_b_c__.txt\n" + dir + "/12 .._隠す.txt\n");
    EXPECT_NE(partial.err.find("cannot save " + dir + "/02.txt"), std::string::npos) << partial.err;
    EXPECT_EQ(ReadBytes(dir + "/01 a_b_c__.txt"), "x\n");
}

// What ffmpeg makes of an exported file: its cues (start, end, text) from
// the SRT it converts the file to, and the ID tags ffprobe reads from it.
struct Cue {
    int startMs;
    int endMs;
    std::string text;
};

QString FindTool(const char* name)
{
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    EXPECT_FALSE(path.isEmpty()) << name << " is not installed (scripts/setup.sh installs it)";
    return path;
}

std::string RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

std::vector<Cue> FfmpegCues(const std::string& lrc, ScratchFolder& folder)
{
    const std::string srt = folder.file("cues.srt");
    RunProgram(FindTool("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                             QStringLiteral("-y"), QStringLiteral("-i"), QString::fromStdString(lrc),
                             QString::fromStdString(srt)});
    const std::string subtitles = ReadBytes(srt);
    const std::regex cue(R"((\d\d):(\d\d):(\d\d),(\d\d\d) --> (\d\d):(\d\d):(\d\d),(\d\d\d)\r?\n([^\r\n]*))");
    const auto ms = [](const std::smatch& m, int at) {
        return ((std::stoi(m[at]) * 60 + std::stoi(m[at + 1])) * 60 + std::stoi(m[at + 2])) * 1000 + std::stoi(m[at + 3]);
    };
    std::vector<Cue> cues;
    for (auto it = std::sregex_iterator(subtitles.begin(), subtitles.end(), cue); it != std::sregex_iterator(); ++it)
        if (!(*it)[9].str().empty()) // the empty cue at the end stamp
            cues.push_back({ms(*it, 1), ms(*it, 5), (*it)[9]});
    return cues;
}

// ffmpeg's LRC reader, converting our export to SRT, starts each subtitle at
// the line's start and ends it at the next one's; the last one ends 2 s
// after its last character, not at once.
TEST(QorvLyricsTool, FfmpegReadsEachExportedLineFromItsStartToItsEnd)
{
    ScratchFolder folder;
    const std::string bytes = ReadBytes(kDemoLyrics);
    const std::string key = bytes.substr(1, bytes.find(']') - 1);
    for (const char* format : {"lrc", "elrc"}) {
        for (int track = 1; track <= 3; ++track) {
            SCOPED_TRACE(std::string(format) + " track " + std::to_string(track));
            const std::string lrc = folder.file("t.lrc");
            const auto exported =
                RunToolStreams("qorv-lyrics", {"export", "--format", format, kDemoLyrics, key, std::to_string(track), lrc});
            ASSERT_EQ(exported.exitCode, 0) << exported.err;
            const std::vector<Cue> cues = FfmpegCues(lrc, folder);
            const auto lines = qorv::lyrics::ReadTrackLyrics(kDemoLyrics, key, track).lines;
            ASSERT_EQ(cues.size(), lines.size()) << ReadBytes(lrc);
            const auto ms = [](int frames) { return qorv::lyrics::FramesToCentiseconds(frames) * 10; };
            for (std::size_t n = 0; n < lines.size(); ++n) {
                EXPECT_EQ(cues[n].startMs, ms(*lines[n].start)) << n;
                const int end = n + 1 < lines.size() ? *lines[n + 1].start : lines[n].charTimes.back() + 150;
                EXPECT_EQ(cues[n].endMs, ms(end)) << n;
            }
        }
    }
}

// The ID tags of an imported file stay in the track's section, under keys
// the older program does not read, and come back on export; blanks written on
// both sides of a word stamp come back as one.
TEST(QorvLyricsTool, AnImportsTagsReachTheExportForFfprobe)
{
    ScratchFolder folder;
    const std::string data = folder.file("qorv.qlt");
    const std::string in = folder.file("in.lrc");
    WriteBytes(in, "[ti:火花]\n[ar:歌う人 [live]]\n[al:盤の名]\n[au:詞の人]\n[by:作った人]\n[length:03:20]\n"
                   "[re:some editor]\n[ar:second]\n[00:01.00]<00:01.00>spark <00:02.00> light<00:03.00>\n");
    const auto imported = RunToolStreams("qorv-lyrics", {"import", data, "L", "1", in});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(ReadBytes(data), Sjis("[L-1]\r\nTitle=火花\r\nLrcArtist=歌う人 [live]\r\nLrcAlbum=盤の名\r\n"
                                    "LrcAuthor=詞の人\r\nLrcBy=作った人\r\nLrcLength=03:20\r\nW0=spark light\r\n"
                                    "T0=00:01:00\r\nS0-0=00:01:00\r\nS0-1=00:01:00\r\nS0-2=00:01:00\r\nS0-3=00:01:00\r\n"
                                    "S0-4=00:01:00\r\nS0-5=00:01:00\r\nS0-6=00:02:00\r\nS0-7=00:02:00\r\nS0-8=00:02:00\r\n"
                                    "S0-9=00:02:00\r\nS0-10=00:02:00\r\n"));

    const std::string out = folder.file("out.lrc");
    const auto exported = RunToolStreams("qorv-lyrics", {"export", "--format", "elrc", data, "L", "1", out});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // Brackets in a value in their full-width forms, as players read a tag
    // up to its first ']'.
    EXPECT_EQ(ReadBytes(out), "[ti:火花]\n[ar:歌う人 ［live］]\n[al:盤の名]\n[au:詞の人]\n[by:作った人]\n[length:03:20]\n"
                              "[00:01.00]<00:01.00>spark <00:02.00>light<00:04.00>\n[00:04.00]\n");
    const std::string tags = RunProgram(FindTool("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                       QStringLiteral("-show_entries"), QStringLiteral("format_tags"),
                                                       QStringLiteral("-of"), QStringLiteral("default=nw=1"),
                                                       QString::fromStdString(out)});
    for (const char* tag : {"TAG:title=火花\n", "TAG:artist=歌う人 ［live］\n", "TAG:album=盤の名\n", "TAG:author=詞の人\n",
                            "TAG:creator=作った人\n", "TAG:length=03:20\n"})
        EXPECT_NE(tags.find(tag), std::string::npos) << tag << " not in:\n" << tags;
    const std::vector<Cue> cues = FfmpegCues(out, folder);
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].endMs, 4000);
    EXPECT_EQ(cues[0].text, "<00:01.00>spark <00:02.00>light<00:04.00>");
}

} // namespace
