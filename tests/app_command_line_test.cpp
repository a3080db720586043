// The program's command line: each device option over [cdaudio] for one
// run, --data-dir, and each mistake.

#include "app/CommandLine.h"
#include "app/DeviceChoice.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qorv::test::ReadBytes;
using qorv::test::ScratchFolder;
using qorv::test::WriteBytes;

// A data folder whose [cdaudio] names a relative image and a sound device,
// and an image to name on the command line.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // WriteBytes is given a path inside discs, so the folder is made first.
        fs::create_directory(data.file("discs"));
        WriteBytes(data.file("discs/mine.cue"), "FILE \"mine.bin\" BINARY\r\n");
        WriteBytes(data.file("other.cue"), "FILE \"other.bin\" BINARY\r\n");
        WriteBytes(data.file("qorv.ini"), kSettings);
    }

    static constexpr const char* kSettings = "[cdaudio]\r\nImage=discs/mine.cue\r\nDrive=/dev/sr0\r\nOutput=USB\r\n";
    ScratchFolder data;
};

// Each row gives the arguments and the three settings that must result. An image or a drive on the
// command line replaces both stored ones, so the other comes out empty, while the output changes
// only through --output. The relative Image of the settings file comes out as a path in the data
// folder.
TEST_F(CommandLine, DeviceOptionsOverrideTheSettingsForThisRunOnly)
{
    const std::string other = data.file("other.cue");
    const std::string mine = data.file("discs/mine.cue");
    struct Case {
        std::vector<std::string> args;
        std::string image, drive, output;
    } cases[] = {
        {{}, mine, "/dev/sr0", "USB"},
        {{other}, other, "", "USB"},
        {{"--image", other}, other, "", "USB"},
        {{"--image=" + other}, other, "", "USB"},
        {{"--drive"}, "", "", "USB"},
        {{"--drive", "/dev/sr1"}, "", "/dev/sr1", "USB"},
        {{"--drive=/dev/sr1"}, "", "/dev/sr1", "USB"},
        {{"--output", "none"}, mine, "/dev/sr0", "none"},
        {{"--drive", "--output=none"}, "", "", "none"},
        {{"--", other}, other, "", "USB"},
    };
    // A bare --drive leaves the drive empty and does not swallow an option after it: {"--drive",
    // "--output=none"} gives no image, no drive and the output none. After "--" an argument is
    // still taken as the image.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Fresh options for each row, so that nothing set by an earlier row leaks into the next.
        qorv::RunOptions options;
        ASSERT_EQ(qorv::ParseProgramCommandLine(c.args, options), "");
        const qorv::DeviceSettings settings = qorv::DeviceSettingsFor(qorv::DataFiles(data.path()), options);
        EXPECT_EQ(settings.image, c.image);
        EXPECT_EQ(settings.drive, c.drive);
        EXPECT_EQ(settings.output, c.output);
    }
    // Checked after all the rows: the overrides must not have reached the settings file.
    EXPECT_EQ(ReadBytes(data.file("qorv.ini")), kSettings);
}

TEST_F(CommandLine, RelativeImageOnTheCommandLineCountsFromTheCurrentFolder)
{
    const fs::path before = fs::current_path();
    fs::current_path(data.path());
    qorv::RunOptions options;
    const std::string error = qorv::ParseProgramCommandLine({"discs/../other.cue"}, options);
    // The current folder belongs to the whole process, so it is put back before the assertion,
    // which would return at once on failure and leave later tests in the scratch folder.
    fs::current_path(before);
    ASSERT_EQ(error, "");
    // The stored path is absolute and has its ".." resolved: discs/../other.cue becomes other.cue
    // in the data folder.
    EXPECT_EQ(options.image, data.file("other.cue"));
}

TEST_F(CommandLine, DataDirAndHelpAndVersion)
{
    qorv::RunOptions options;
    ASSERT_EQ(qorv::ParseProgramCommandLine({"--data-dir", data.path()}, options), "");
    EXPECT_EQ(options.dataDir, data.path());
    qorv::RunOptions help;
    // --help does not end the parsing: a mistake after it is still reported.
    ASSERT_EQ(qorv::ParseProgramCommandLine({"--help", "--bogus-after-help"}, help), "unknown option --bogus-after-help");
    qorv::RunOptions version;
    ASSERT_EQ(qorv::ParseProgramCommandLine({"--version"}, version), "");
    EXPECT_TRUE(version.version);
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // "qorv ".
    EXPECT_EQ(qorv::ProgramVersion().rfind("qorv ", 0), 0u);
}

// The whole message is compared, so a change of wording has to be made here too. An empty value,
// as in "--image=", counts as a missing one, and an image path after --drive is taken as an image
// and not as the drive's value.
TEST_F(CommandLine, EachMistakeIsNamed)
{
    const std::string other = data.file("other.cue");
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-platform", "offscreen"}, "unknown option -platform"},
        {{"--image"}, "--image needs a value"},
        {{"--image="}, "--image needs a value"},
        {{"--output"}, "--output needs a value"},
        {{"--data-dir"}, "--data-dir needs a value"},
        {{"--version=2"}, "unknown option --version=2"},
        {{"--image", other, "--drive"}, "--image and --drive cannot be used together"},
        {{"--drive", other}, "an image file cannot be given together with --image or --drive"},
        {{other, other}, "one image at most, not 2"},
        {{data.file("gone.cue")}, data.file("gone.cue") + ": no such file"},
        {{"--image", data.file("discs")}, data.file("discs") + ": not a file"},
        {{"--data-dir", data.file("gone")}, "--data-dir " + data.file("gone") + ": no such folder"},
        {{"--data-dir", other}, "--data-dir " + other + ": not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        qorv::RunOptions options;
        EXPECT_EQ(qorv::ParseProgramCommandLine(c.args, options), c.error);
    }
}

} // namespace
