// The tools take --data-dir as the program does and then work on the data
// files in that folder; a bare qorv.qlt or qorv.ini names those files.

#include "profile/Profile.h"
#include "support/DiscImage.h"
#include "support/FileBytes.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using qorv::ReadIniString;
using qorv::test::RunTool;
using qorv::test::RunToolStreams;
using qorv::test::ScratchFolder;
using qorv::test::WriteBytes;

TEST(ToolsDataDir, ProfileToolNamesTheDataFilesOfTheFolder)
{
    ScratchFolder data;
    ASSERT_EQ(RunTool("qorv-profile", {"--data-dir", data.path(), "set", "qorv.qlt", "52:37:45", "Title", "盤"}).exitCode, 0);
    EXPECT_EQ(ReadIniString("52:37:45", "Title", "", data.file("qorv.qlt")), "盤");
    const auto get = RunToolStreams("qorv-profile", {"--data-dir=" + data.path(), "get", "qorv.qlt", "52:37:45", "Title"});
    EXPECT_EQ(get.out, "盤\n");
    // A value that looks like an option is a value: options end at the command.
    ASSERT_EQ(RunTool("qorv-profile", {"--data-dir", data.path(), "set", "qorv.ini", "x", "y", "--z"}).exitCode, 0);
    EXPECT_EQ(ReadIniString("x", "y", "", data.file("qorv.ini")), "--z");

    const auto missing = RunToolStreams("qorv-profile", {"--data-dir", data.file("gone"), "get", "qorv.qlt", "a", "b"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("no such folder"), std::string::npos) << missing.err;
}

TEST(ToolsDataDir, DemoInstallerAndDeviceConsoleUseTheFolder)
{
    ScratchFolder data;
    const std::string demo = data.file("demo");
    ASSERT_EQ(RunTool("qorv-make-demo", {std::string(QORV_SOURCE_DIR) + "/demo/demo-disc.txt", demo}).exitCode, 0);
    const auto install = RunTool("qorv-demo-install", {"--data-dir", data.path(), demo});
    ASSERT_EQ(install.exitCode, 0) << install.output;
    EXPECT_EQ(ReadIniString("cdaudio", "Image", "", data.file("qorv.ini")), "demo/qorv-demo.cue");

    // qorv-mci plays what [cdaudio] of that folder names, relative to it.
    ASSERT_TRUE(qorv::WriteIniString("cdaudio", "Output", "none", data.file("qorv.ini")));
    const auto tracks = RunToolStreams("qorv-mci", {"--data-dir", data.path(), "status cdaudio number of tracks"});
    EXPECT_EQ(tracks.out, "0\t3\n") << tracks.err;
    // Its options override the file, which stays as it is.
    const auto drive = RunToolStreams("qorv-mci", {"--data-dir", data.path(), "--drive", "/dev/qorv-none",
                                                   "status cdaudio number of tracks"});
    EXPECT_EQ(drive.out.substr(0, 4), "276\t") << drive.out;
    EXPECT_EQ(ReadIniString("cdaudio", "Image", "", data.file("qorv.ini")), "demo/qorv-demo.cue");
}

TEST(ToolsDataDir, DemoInstallerWritesAnAbsoluteImageForADemoOutsideTheFolder)
{
    ScratchFolder data, elsewhere;
    const std::string demo = elsewhere.file("demo");
    ASSERT_EQ(RunTool("qorv-make-demo", {std::string(QORV_SOURCE_DIR) + "/demo/demo-disc.txt", demo}).exitCode, 0);
    ASSERT_EQ(RunTool("qorv-demo-install", {"--data-dir", data.path(), demo}).exitCode, 0);
    EXPECT_EQ(ReadIniString("cdaudio", "Image", "", data.file("qorv.ini")), demo + "/qorv-demo.cue");
}

} // namespace
