/*
 * Runs the profile command-line tool as a separate program and judges it only by what a caller can
 * observe: its exit code, its two output streams and the bytes it leaves on disk. Each test builds
 * its files in a scratch folder, passes their paths as arguments through one small wrapper, and
 * compares the result. Two tables drive the broad coverage: one of whole commands with the
 * expected file afterwards, one of file encodings. The later tests cover warnings, which still
 * exit with 0, and refusals, where the exit code tells bad arguments or unreadable input (2) from
 * a set that could not be carried out (1).
 */
#include "support/FileBytes.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace {

using qorv::test::ReadBytes;
using qorv::test::ScratchFolder;
using qorv::test::WriteBytes;
using Outcome = qorv::test::ToolStreams;

Outcome RunProfileTool(const std::vector<std::string>& args)
{
    return qorv::test::RunToolStreams("qorv-profile", args);
}

// Chosen so that a careless import shows. The title's second byte is 0x5C, an ASCII backslash.
// S0-0 sits between the W lines and has to stay in place, w3 is lower case but still counts as a
// line, W05 has a leading zero and does not, and the W3 of the next section must survive.
const std::string kTrack = "[52:37:45-3]\r\nTitle=\x95\x5C\r\nW0=old0\r\nT0=00:01:00\r\nW1=old1\r\nS0-0=00:01:10\r\n"
                           "W2=old2\r\nw3=old3\r\nW05=kept\r\n[52:37:45-4]\r\nW3=other\r\n";

TEST(QorvProfileTool, GetSetAndImportLines)
{
    ScratchFolder folder;
    const std::string data = folder.file("qorv.qlt");
    const std::string lines = folder.file("lines.txt");
    // Importing 表示 and ソ into the first section shows the rules together: W0 and W1 are replaced
    // where they stand, W2 and w3 go because the text has only two lines, and the byte-order mark
    // does not end up in W0. In the new section, "a\n\nb" gives three lines, the blank one kept as
    // an empty W1.
    const struct {
        const char* name;
        std::vector<std::string> args;
        // Empty means that no text file is written at all, not that an empty one is.
        std::string text; // lines.txt
        int exitCode;
        std::string out;
        // Equal to kTrack for each refused command: a refusal must leave the file byte for byte as
        // it was.
        std::string after; // the data file afterwards
    } cases[] = {
        {"get prints UTF-8", {"get", data, "52:37:45-3", "title"}, "", 0, "表\n", kTrack},
        {"get of a missing key prints the default", {"get", data, "x", "y", "dflt"}, "", 0, "dflt\n", kTrack},
        {"set writes Shift_JIS", {"set", data, "52:37:45-3", "T0", "ゾ"}, "", 0, "",
         "[52:37:45-3]\r\nTitle=\x95\x5C\r\nW0=old0\r\nT0=\x83\x5D\r\nW1=old1\r\nS0-0=00:01:10\r\n"
         "W2=old2\r\nw3=old3\r\nW05=kept\r\n[52:37:45-4]\r\nW3=other\r\n"},
        {"import replaces lines and removes the rest", {"import-lines", data, "52:37:45-3", lines},
         "\xEF\xBB\xBF表示\r\nソ\n", 0, "",
         "[52:37:45-3]\r\nTitle=\x95\x5C\r\nW0=\x95\x5C\x8E\xA6\r\nT0=00:01:00\r\nW1=\x83\x5C\r\nS0-0=00:01:10\r\n"
         "W05=kept\r\n[52:37:45-4]\r\nW3=other\r\n"},
        {"import into a new section", {"import-lines", data, "1:00:00-1", lines}, "a\n\nb", 0, "",
         kTrack + "[1:00:00-1]\r\nW0=a\r\nW1=\r\nW2=b\r\n"},
        {"import of invalid UTF-8", {"import-lines", data, "52:37:45-3", lines}, "ok\n\xFF\xFE\n", 2, "", kTrack},
        {"import of a missing text file", {"import-lines", data, "52:37:45-3", folder.file("none.txt")}, "", 2, "",
         kTrack},
        {"set of a key that would read as a section", {"set", data, "52:37:45-3", "[evil]", "v"}, "", 2, "", kTrack},
        {"set of a key holding =", {"set", data, "52:37:45-3", "a=b", "v"}, "", 2, "", kTrack},
        {"missing arguments", {"set", data, "52:37:45-3", "T0"}, "", 2, "", kTrack},
        {"unknown command", {"put", data, "s", "k", "v"}, "", 2, "", kTrack},
    };
    for (const auto& c : cases) {
        // Cases change the file, so each starts from the same bytes and does not depend on the
        // order of the table.
        WriteBytes(data, kTrack);
        // Otherwise the text of an earlier import would still be there for a case that expects
        // none.
        std::remove(lines.c_str());
        if (!c.text.empty())
            WriteBytes(lines, c.text);
        const Outcome outcome = RunProfileTool(c.args);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name << ": " << outcome.err;
        EXPECT_EQ(outcome.out, c.out) << c.name;
        EXPECT_EQ(ReadBytes(data), c.after) << c.name;
        // Holds in both directions: success prints nothing on the error stream, and a failure must
        // give some reason there.
        EXPECT_EQ(outcome.err.empty(), c.exitCode == 0) << c.name << ": " << outcome.err;
    }
}

TEST(QorvProfileTool, ImportWarnsAboutLinesThatWillNotReadBackWhole)
{
    ScratchFolder folder;
    const std::string data = folder.file("qorv.qlt");
    const std::string lines = folder.file("lines.txt");
    // 表 takes three bytes in UTF-8 but two in Shift_JIS, so 130 of them make the 260 bytes the
    // warning names. The count is of bytes as stored, not as given.
    std::string longLine;
    for (int i = 0; i < 130; ++i)
        longLine += "表";
    // The first line ends in a real question mark. Since characters that cannot be stored become
    // ?, this checks that a ? already in the text is not mistaken for one.
    WriteBytes(lines, "fine?\n歌😀\n" + longLine + "\n");
    const Outcome outcome = RunProfileTool({"import-lines", data, "s", lines});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err.find("line 1"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("line 2 holds characters Shift_JIS cannot hold"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("line 3 takes 260 bytes"), std::string::npos) << outcome.err;
}

TEST(QorvProfileTool, ImportWarnsAboutShiftJisOnlyForAShiftJisFile)
{
    ScratchFolder folder;
    const std::string data = folder.file("qorv.qlt");
    const std::string lines = folder.file("lines.txt");
    WriteBytes(lines, "歌😀\n");
    const struct {
        const char* name;
        std::string file; // "" for no file yet
        bool warns;
    } cases[] = {
        {"new file (Shift_JIS)", "", true},
        {"Shift_JIS file", "[s]\r\nk=v\r\n", true},
        {"UTF-8 file", "\xEF\xBB\xBF[s]\r\nk=v\r\n", false},
        {"UTF-16LE file", qorv::test::Utf16Bytes(u"[s]\r\nk=v\r\n", false), false},
        {"UTF-16BE file", qorv::test::Utf16Bytes(u"[s]\r\nk=v\r\n", true), false},
    };
    for (const auto& c : cases) {
        // The previous import left a file here, whose encoding would decide the next case.
        std::remove(data.c_str());
        if (!c.file.empty())
            WriteBytes(data, c.file);
        const Outcome outcome = RunProfileTool({"import-lines", data, "s", lines});
        EXPECT_EQ(outcome.exitCode, 0) << c.name << ": " << outcome.err;
        EXPECT_EQ(outcome.err.find("Shift_JIS cannot hold") != std::string::npos, c.warns) << c.name << ": " << outcome.err;
    }
}

// Removing the leading lines must not leave a byte-order mark at the start.
TEST(QorvProfileTool, ImportKeepsAShiftJisFileShiftJis)
{
    ScratchFolder folder;
    const std::string data = folder.file("f.qlt");
    const std::string empty = folder.file("e.txt");
    // FE FF is the byte-order mark of UTF-16BE. Once W0 is removed these two bytes would come
    // first, and the whole file could be taken for UTF-16, hiding [s].
    WriteBytes(data, "W0=x\r\n\xFE\xFF\r\n[s]\r\nk=v\r\n");
    WriteBytes(empty, "");
    // The empty section name addresses the keys above the first header, and an empty text has no
    // lines, so the import only removes W0.
    ASSERT_EQ(RunProfileTool({"import-lines", data, "", empty}).exitCode, 0);
    EXPECT_EQ(RunProfileTool({"get", data, "s", "k"}).out, "v\n");
}

// Named pipes as the data file or the text file are refused at once.
TEST(QorvProfileTool, RefusesNamedPipes)
{
    ScratchFolder folder;
    const std::string pipe = folder.file("pipe");
    const std::string data = folder.file("qorv.qlt");
    const std::string lines = folder.file("lines.txt");
    // Nothing ever opens the other end, so a plain blocking open of the pipe would wait forever
    // instead of failing.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    WriteBytes(lines, "a\n");
    // The pipe stands in for the data file in the first three calls and for the text file in the
    // last.
    const std::vector<std::string> calls[] = {
        {"get", pipe, "s", "k"},
        {"set", pipe, "s", "k", "v"},
        {"import-lines", pipe, "s", lines},
        {"import-lines", data, "s", pipe},
    };
    for (const auto& args : calls) {
        const Outcome outcome = RunProfileTool(args);
        EXPECT_EQ(outcome.exitCode, 2) << args[0] << " " << args[1];
        EXPECT_NE(outcome.err.find(pipe + " is not a regular file"), std::string::npos) << outcome.err;
    }
    // Only the last call names this path, and its text was refused, so no data file may have been
    // created.
    EXPECT_FALSE(std::filesystem::exists(data));
}

// A data file too large to read (2 GiB and more) is no file without the
// key: `get` prints no default, says why and exits with 2, as `set` refuses
// it; a missing file still reads as empty.
TEST(QorvProfileTool, GetRefusesAFileItCannotRead)
{
    ScratchFolder folder;
    const std::string data = folder.file("qorv.qlt");
    WriteBytes(data, "[s]\r\nk=v\r\n");
    std::filesystem::resize_file(data, (std::uintmax_t{1} << 31) + 16); // sparse: no disk taken
    const Outcome get = RunProfileTool({"get", data, "s", "k", "default"});
    EXPECT_EQ(get.exitCode, 2) << get.err;
    EXPECT_EQ(get.out, "");
    EXPECT_NE(get.err.find("cannot read " + data + ": " + data + " is too large"), std::string::npos) << get.err;
    // The same unreadable file gives 1 here but 2 for get: set reports it as an edit that was not
    // stored.
    const Outcome set = RunProfileTool({"set", data, "s", "k", "w"});
    EXPECT_EQ(set.exitCode, 1);
    EXPECT_NE(set.err.find("too large"), std::string::npos) << set.err;

    const Outcome missing = RunProfileTool({"get", folder.file("none.qlt"), "s", "k", "default"});
    EXPECT_EQ(missing.exitCode, 0) << missing.err;
    EXPECT_EQ(missing.out, "default\n");
}

TEST(QorvProfileTool, FailedSaveExitsWithOne)
{
    ScratchFolder folder;
    // The folder "missing" is never created, and the tool is expected to report that instead of
    // making it.
    const Outcome outcome = RunProfileTool({"set", folder.file("missing/qorv.qlt"), "s", "k", "v"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find("No such file or directory"), std::string::npos) << outcome.err;
}

} // namespace

namespace {

TEST(QorvProfileTool, SetWarnsAboutAValueThatWillNotReadBackWhole)
{
    ScratchFolder folder;
    const std::string data = folder.file("qorv.qlt");
    // 260 bytes in Shift_JIS against a limit of 255. The cut falls between characters, so 127 of
    // them (254 bytes) are kept and the last three are lost, which is the text the warning quotes.
    std::string longValue;
    for (int i = 0; i < 130; ++i)
        longValue += "表";
    const struct {
        const char* name;
        std::string value;
        std::string warning; // "" for none
    } cases[] = {
        {"fine", "朝の光?", ""},
        {"not in Shift_JIS", "歌😀", "the value holds characters Shift_JIS cannot hold (😀); they are stored as ?"},
        {"too long", longValue, "the value takes 260 bytes; the program reads only the first 255, so it loses \"表表表\""},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunProfileTool({"set", data, "s", "Title", c.value});
        // A warning is not a failure: the value is stored and the exit code stays 0.
        EXPECT_EQ(outcome.exitCode, 0) << c.name << ": " << outcome.err;
        if (c.warning.empty())
            EXPECT_EQ(outcome.err, "") << c.name;
        else
            EXPECT_NE(outcome.err.find(c.warning), std::string::npos) << c.name << ": " << outcome.err;
    }
}

} // namespace
