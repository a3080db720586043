// qorv-demo-install: pointing a program folder at the demo disc and adding
// its lyrics, with a user's settings and data left as they are.

#include "profile/Profile.h"
#include "support/FileBytes.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qorv::ReadIniString;
using qorv::test::ReadBytes;
using qorv::test::RunTool;
using qorv::test::ScratchFolder;
using qorv::test::WriteBytes;

// Passed as the default to ReadIniString, so a key that is absent can be told from one that is
// present with an empty value.
const std::string kMissing = "<missing>";
const std::string kSource = std::string(QORV_SOURCE_DIR) + "/demo/demo-disc.txt";

// Each line keeps its own '\n', so a changed line ending or a lost final newline counts as a
// difference. "a\r\nb" gives "a\r\n" and "b"; empty text gives no lines.
std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(bytes.substr(start, end + 1 - start));
    // The rest after the last '\n' is a line too; text that ends in '\n' adds no empty one.
    if (start < bytes.size())
        lines.push_back(bytes.substr(start));
    return lines;
}

// Every line of `before`, byte for byte, in order, somewhere in `after`.
::testing::AssertionResult KeepsEveryLine(const std::string& before, const std::string& after)
{
    const std::vector<std::string> old = Lines(before);
    const std::vector<std::string> now = Lines(after);
    // i moves on only when the next old line turns up, so new lines may stand between old ones,
    // while a lost, altered or reordered line leaves i short of the end. Every match uses up one
    // line of `after`, so two equal lines in `before` need two there.
    std::size_t i = 0;
    for (std::size_t j = 0; i < old.size() && j < now.size(); ++j)
        i += now[j] == old[i];
    if (i == old.size())
        return ::testing::AssertionSuccess();
    // Here i is below old.size(), so old[i] exists: it is the first line with no match after the
    // ones before it.
    return ::testing::AssertionFailure() << "lost or changed the line \"" << old[i] << "\" of:\n" << before << "\nnow:\n" << after;
}

// A program folder with the demo made into its demo/ folder, as the build does.
class DemoInstall : public ::testing::Test {
protected:
    // A failed ASSERT in here makes gtest skip the test body, so no test runs against a half-made
    // demo.
    void SetUp() override
    {
        ASSERT_EQ(RunTool("qorv-make-demo", {kSource, demoDir()}).exitCode, 0);
        const std::string demoLyrics = demoDir() + "/qorv-demo.qlt";
        // The demo's lyrics file starts with its disc section.
        const std::string first = Lines(ReadBytes(demoLyrics)).at(0);
        ASSERT_EQ(first.substr(0, 1), "[");
        // The eight characters after the bracket, in the shape of 12:34:56. The lookup of Title
        // below shows that this cut really names a section.
        discKey = first.substr(1, 8);
        ASSERT_NE(ReadIniString(discKey, "Title", kMissing, demoLyrics), kMissing);
    }

    std::string demoDir() const { return program.file("demo"); }
    std::string settings() const { return program.file("qorv.ini"); }
    std::string lyrics() const { return program.file("qorv.qlt"); }
    qorv::test::ToolResult install() const { return RunTool("qorv-demo-install", {program.path(), demoDir()}); }

    ScratchFolder program;
    std::string discKey;
};

// Image is written when [cdaudio] has neither an Image nor a Drive key. A key with nothing after
// the '=' still counts as the user's choice, and section and key names match in any case.
TEST_F(DemoInstall, SetsTheImageOnlyWhenNoDiscIsNamed)
{
    struct Case {
        const char* name;
        const char* settings; // nullptr: no file
        bool setsImage;
    } cases[] = {
        {"no settings file", nullptr, true},
        {"other sections only", "[Config]\r\nTimerInterval=250\r\n", true},
        {"[cdaudio] with Output only", "[Config]\r\nTimerInterval=50\r\n[cdaudio]\r\nOutput=none\r\n", true},
        {"an image of the user's", "[cdaudio]\r\nImage=/discs/mine.cue\r\n", false},
        {"a drive, names in other case", "[CDAUDIO]\r\ndrive=/dev/sr1\r\n", false},
        {"an empty Drive: the default drive", "[cdaudio]\r\nDrive=\r\n", false},
        {"an empty Image", "[cdaudio]\r\nImage=\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left behind; removing a file that is not there is no error.
        fs::remove(settings());
        if (c.settings)
            WriteBytes(settings(), c.settings);
        const auto result = install();
        ASSERT_EQ(result.exitCode, 0) << result.output;
        const std::string after = ReadBytes(settings());
        // Cases that expect no change must give a settings text, since it is compared here byte
        // for byte.
        if (!c.setsImage) {
            EXPECT_EQ(after, c.settings);
            continue;
        }
        // The path is relative to the program folder, which holds the demo folder.
        EXPECT_EQ(ReadIniString("cdaudio", "Image", kMissing, settings()), "demo/qorv-demo.cue");
        if (c.settings) {
            EXPECT_TRUE(KeepsEveryLine(c.settings, after));
        }
    }
}

// The user's file already has the demo's disc section and part of its first track's section, so
// the install has to merge key by key: the user's value wins where both have one, and the missing
// keys are filled in.
TEST_F(DemoInstall, AddsTheDemoToAUsersLyricsAndKeepsTheirKeys)
{
    // Shift_JIS: 表 and ソ end in the byte of '\\'.
    const std::string user = "; my discs\r\n"
                             "[12:34:56]\r\nTitle=\x95\x5C\x83\x5C\r\n"
                             "[" + discKey + "]\r\nTitle=My own title\r\n"
                             "[" + discKey + "-1]\r\nT0=00:09:00\r\nW0=\r\nX=kept\r\n"
                             "[12:34:56-1]\r\nW0=\x95\x5C\r\n";
    WriteBytes(lyrics(), user);
    const auto result = install();
    ASSERT_EQ(result.exitCode, 0) << result.output;

    const std::string after = ReadBytes(lyrics());
    EXPECT_TRUE(KeepsEveryLine(user, after));
    const std::string track1 = discKey + "-1";
    EXPECT_EQ(ReadIniString(discKey, "Title", kMissing, lyrics()), "My own title");
    EXPECT_EQ(ReadIniString(track1, "T0", kMissing, lyrics()), "00:09:00");
    // An empty value is a value: W0 must come back as "" and neither as kMissing nor as the demo's
    // text.
    EXPECT_EQ(ReadIniString(track1, "W0", kMissing, lyrics()), "");
    // The expected text is not the raw bytes of the file, so this also covers the decoding, with
    // the 0x5C bytes taken as halves of characters.
    EXPECT_EQ(ReadIniString("12:34:56", "Title", kMissing, lyrics()), "表ソ");

    // Everything else of the demo is there, as the demo has it.
    const std::string demo = demoDir() + "/qorv-demo.qlt";
    // Track 1's keys go into a section the user already has; those of track 3 need a section that
    // the user's file lacks.
    for (const auto& [section, key] : std::vector<std::pair<std::string, std::string>>{
             {track1, "Title"}, {track1, "S0-0"}, {track1, "W1"}, {track1, "T1"}, {discKey + "-3", "W2"}, {discKey + "-3", "S5-4"}}) {
        // Without this check, a key absent from both files would compare equal as kMissing.
        EXPECT_NE(ReadIniString(section, key, kMissing, demo), kMissing) << section << " " << key;
        EXPECT_EQ(ReadIniString(section, key, kMissing, lyrics()), ReadIniString(section, key, kMissing, demo))
            << section << " " << key;
    }

    // A second run finds nothing to add and leaves both files alone.
    const std::string settingsAfter = ReadBytes(settings());
    ASSERT_EQ(install().exitCode, 0);
    EXPECT_EQ(ReadBytes(lyrics()), after);
    EXPECT_EQ(ReadBytes(settings()), settingsAfter);
}

// With no user file to merge into, the result is the demo's file byte for byte.
TEST_F(DemoInstall, IntoAFreshFolderGivesTheDemosLyrics)
{
    ASSERT_EQ(install().exitCode, 0);
    EXPECT_EQ(ReadBytes(lyrics()), ReadBytes(demoDir() + "/qorv-demo.qlt"));
}

TEST_F(DemoInstall, FailsWithAMessageAndKeepsTheUsersFiles)
{
    struct Case {
        const char* name;
        std::string programDir;
        std::string demoDir;
        const char* blockedFile; // made a folder, so that it cannot be written
        // A part of the expected output, enough to show which step failed.
        std::string message;
    } cases[] = {
        {"no program folder", program.file("gone"), demoDir(), nullptr, "does not exist"},
        {"no demo", program.path(), program.file("gone"), nullptr, "cannot open the disc image"},
        {"settings cannot be written", program.path(), demoDir(), "qorv.ini", "qorv.ini"},
        {"lyrics cannot be written", program.path(), demoDir(), "qorv.qlt", "qorv.qlt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case may have left a folder under either name, so remove_all is used, which takes
        // files and folders alike.
        for (const char* name : {"qorv.ini", "qorv.qlt"})
            fs::remove_all(program.file(name));
        if (c.blockedFile)
            fs::create_directory(program.file(c.blockedFile));
        const auto result = RunTool("qorv-demo-install", {c.programDir, c.demoDir});
        // Exactly 1, so that a crash with some other code does not pass as a reported failure.
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.output.find("qorv-demo-install: "), std::string::npos) << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        if (c.blockedFile) {
            // The tool must not delete or replace what stands in the way of its file.
            EXPECT_TRUE(fs::is_directory(program.file(c.blockedFile)));
        }
    }
}

} // namespace
