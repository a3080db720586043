// A sheet whose audio file is a named pipe: the device must refuse it at once,
// as a disc it cannot read, instead of waiting for a writer for ever.

#include "support/FileBytes.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

using qorv::test::ScratchFolder;
using qorv::test::WriteBytes;

TEST(NamedPipeImage, SheetFileThatIsAPipeIsRefused)
{
    ScratchFolder folder;
    ASSERT_EQ(::mkfifo(folder.file("audio.bin").c_str(), 0600), 0);
    const struct {
        const char* name;
        std::string sheet;
        std::string text;
    } cases[] = {
        {"cue", "disc.cue", "FILE \"audio.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"},
        {"cue, unquoted name", "bare.cue", "FILE audio.bin BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"},
        {"toc", "disc.toc", "CD_DA\nTRACK AUDIO\nFILE \"audio.bin\" 0\n"},
    };
    for (const auto& c : cases) {
        WriteBytes(folder.file(c.sheet), c.text);
        const auto run = qorv::test::RunToolStreams(
            "qorv-mci", {"--image", folder.file(c.sheet), "--output", "none", "status cdaudio length"});
        EXPECT_EQ(run.exitCode, 0) << c.name << ": the tool hung or crashed";
        EXPECT_EQ(run.out, "276\t\n") << c.name;
        EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << c.name << ": " << run.err;
    }
}

} // namespace
