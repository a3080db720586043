// Where the two data files live: beside the program (portable), in the
// user's XDG folders for an installed program, or in a folder chosen with
// --data-dir; and the user's folders made on the first save.

#include "app/DataFolder.h"
#include "profile/Profile.h"
#include "support/FileBytes.h"
#include "support/WindowFixture.h"
#include "window/SaveFailureNotice.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using qorv::DataFolderInputs;
using qorv::DataPlace;
using qorv::test::ScratchFolder;
using qorv::test::WriteBytes;

// Runs FindDataFiles once per row of a table. The folders are made on disk first because some
// answers depend on what is really there: a data file, a share/qorv folder or a link.
TEST(DataFolder, RuleTable)
{
    ScratchFolder scratch;
    const fs::path root = scratch.path();
    const fs::path installed = root / "usr/bin";
    const fs::path installedWithData = root / "opt/bin";
    const fs::path build = root / "build/bin";
    const fs::path stick = root / "stick";
    // Installed under another prefix than the build was made for: share/qorv beside its bin/.
    const fs::path staged = root / "stage/usr/bin";
    // A copy in a folder that happens to be called bin, with nothing beside it.
    const fs::path copyInBin = root / "apps/bin";
    for (const fs::path& folder : {installed, installedWithData, build, stick, staged, copyInBin})
        fs::create_directories(folder);
    // Only the staged prefix gets a share/qorv, which is what sets its rows (User) apart from the
    // copyInBin row (Portable), although both programs sit in a folder called bin and neither is
    // at the configured place.
    fs::create_directories(root / "stage/usr/share/qorv/demo");
    // With this file beside it the program counts as Portable even though it runs from the very
    // place it was installed at.
    WriteBytes((installedWithData / "qorv.qlt").string(), "[52:37:45]\r\nTitle=x\r\n");
    // root/bin and root/usr/bin are the same folder under two spellings, so comparing the path
    // text alone would miss that the program is at its installed place.
    fs::create_directory_symlink(installed, root / "bin");

    // The first members are the inputs and the last three the expected answer. An empty chosen
    // stands for no --data-dir. An absolute XDG value gets qorv appended, so /x/config gives
    // /x/config/qorv, while an empty or relative one falls back to the folders under /home/u. In
    // the trailing slash row, staged / "" has an empty last component, so taking its parent once
    // gives stage/usr/bin again and not stage/usr.
    struct Case {
        const char* name;
        fs::path program, installedAt, chosen;
        std::string xdgConfig, xdgData;
        DataPlace place;
        fs::path settings, lyrics;
    } cases[] = {
        {"a build folder", build, installed, {}, "/x/config", "/x/data", DataPlace::Portable, build, build},
        {"the installed place, no data files there", installed, installed, {}, "/x/config", "/x/data",
         DataPlace::User, "/x/config/qorv", "/x/data/qorv"},
        {"the installed place spelt through a link", root / "bin", installed, {}, "/x/config", "/x/data",
         DataPlace::User, "/x/config/qorv", "/x/data/qorv"},
        {"the installed place holding qorv.qlt", installedWithData, installedWithData, {}, "/x/config", "/x/data",
         DataPlace::Portable, installedWithData, installedWithData},
        {"installed under another prefix than the one configured", staged, "/usr/local/bin", {}, "/x/config", "/x/data",
         DataPlace::User, "/x/config/qorv", "/x/data/qorv"},
        {"the same spelt with a trailing slash", staged / "", "/usr/local/bin", {}, "/x/config", "/x/data",
         DataPlace::User, "/x/config/qorv", "/x/data/qorv"},
        {"a bin/ folder with no share/qorv beside it", copyInBin, "/usr/local/bin", {}, "/x/config", "/x/data",
         DataPlace::Portable, copyInBin, copyInBin},
        {"--data-dir at the installed place", installed, installed, stick, "/x/config", "/x/data",
         DataPlace::Chosen, stick, stick},
        {"--data-dir in a build folder", build, installed, stick, "", "", DataPlace::Chosen, stick, stick},
        {"XDG variables unset", installed, installed, {}, "", "", DataPlace::User, "/home/u/.config/qorv",
         "/home/u/.local/share/qorv"},
        {"relative XDG paths are ignored", installed, installed, {}, "config", "data", DataPlace::User,
         "/home/u/.config/qorv", "/home/u/.local/share/qorv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The initialisers go by position, so their order must stay that of the members of
        // DataFolderInputs.
        DataFolderInputs inputs{c.program, c.installedAt, "/usr/share/qorv/demo", c.chosen, c.xdgConfig, c.xdgData,
                                "/home/u"};
        const qorv::DataLocation location = qorv::FindDataFiles(inputs);
        EXPECT_EQ(location.place, c.place);
        EXPECT_EQ(location.files.settingsFolder, c.settings);
        EXPECT_EQ(location.files.lyricsFolder, c.lyrics);
        // Only the User place asks for its folders to be made; for Portable and Chosen the flag
        // must be false.
        EXPECT_EQ(location.files.makeFolders, c.place == DataPlace::User);
        EXPECT_EQ(location.files.settingsFile(), (c.settings / "qorv.ini").string());
        EXPECT_EQ(location.files.lyricsFile(), (c.lyrics / "qorv.qlt").string());
    }
}

// The same inputs are used throughout and only programDirectory changes, so each different answer
// comes from where the program runs.
TEST(DataFolder, DemoIsInstalledBesideTheDataOfAnInstalledProgramAndInDemoBesideABuild)
{
    DataFolderInputs inputs{"/build/bin", "/usr/bin", "/usr/share/qorv/demo", {}, "", "", "/home/u"};
    EXPECT_EQ(qorv::DemoFolder(inputs), fs::path("/build/bin/demo"));
    // The program's folder now equals the installed place, so the configured demo folder is
    // returned as it stands.
    inputs.programDirectory = "/usr/bin";
    EXPECT_EQ(qorv::DemoFolder(inputs), fs::path("/usr/share/qorv/demo"));

    // Installed where the build was not made for: the demo beside its bin/.
    ScratchFolder scratch;
    const fs::path prefix = fs::path(scratch.path()) / "opt/qorv";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/qorv/demo");
    // This is neither the configured /usr/bin nor a plain build folder: the answer has to be
    // worked out from the program's own prefix, opt/qorv/bin leading to opt/qorv/share/qorv/demo.
    inputs.programDirectory = prefix / "bin";
    EXPECT_EQ(qorv::DemoFolder(inputs), prefix / "share/qorv/demo");
}

// Adds nothing to the fixture; it gives these tests a suite name of their own, which TEST_F takes
// from the class.
class UserFolders : public qorv::test::WindowFixture {};

TEST_F(UserFolders, AreMadeOnTheFirstSaveAndNotBefore)
{
    const fs::path home = directory.path().toStdString();
    const qorv::DataFiles files(home / ".config/qorv", home / ".local/share/qorv", true);
    // The disc goes in before the window is made, so the checks below show that starting with a
    // disc present makes no folder either.
    device.insertDisc(3, "52:37:45");
    window = std::make_unique<qorv::FormMain>(cd, files, [] {});
    EXPECT_FALSE(fs::exists(files.settingsFolder));
    EXPECT_FALSE(fs::exists(files.lyricsFolder));

    // Saving lyrics must make the whole missing path down to .local/share/qorv. ASSERT stops the
    // test here on failure, since reading the file back would then tell nothing more.
    ASSERT_TRUE(window->writeLyrics("52:37:45-1", "T0", "00:12:40"));
    // The default is empty, so a missing file, section or key cannot pass for the saved value.
    EXPECT_EQ(qorv::ReadIniString("52:37:45-1", "T0", "", files.lyricsFile()), "00:12:40");
    EXPECT_FALSE(fs::exists(files.settingsFolder)) << "only the folder saved into is made";
    ASSERT_TRUE(window->writeSettings("Config", "TimerInterval", "250"));
    EXPECT_EQ(qorv::ReadIniString("Config", "TimerInterval", "", files.settingsFile()), "250");
}

TEST_F(UserFolders, AboutBoxNamesBothFiles)
{
    const fs::path home = directory.path().toStdString();
    const qorv::DataFiles files(home / ".config/qorv", home / ".local/share/qorv", true);
    window = std::make_unique<qorv::FormMain>(cd, files, [] {});
    // Nothing has been saved at this point, so the box has to name the paths where the files will
    // go and not depend on their being there.
    const QString text = window->createAboutBox()->informativeText();
    EXPECT_TRUE(text.contains(QString::fromStdString(files.settingsFile()))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(files.lyricsFile()))) << text.toStdString();
}

TEST_F(UserFolders, AFolderThatCannotBeMadeIsSaidInTheNotice)
{
    const fs::path home = directory.path().toStdString();
    // A plain file stands where a parent folder is needed, so making file/data below it fails for
    // any user. Taking away write permission would not stop a test run as root.
    WriteBytes((home / "file").string(), "not a folder");
    const qorv::DataFiles files(home / "file/config", home / "file/data", true);
    window = std::make_unique<qorv::FormMain>(cd, files, [] {});
    EXPECT_FALSE(window->writeLyrics("52:37:45-1", "T0", "00:12:40"));
    // The window itself is not shown in this test, so isVisible() would be false whatever the
    // notice does; isVisibleTo() asks whether it would appear once the window is shown.
    EXPECT_TRUE(window->saveFailureNotice()->isVisibleTo(window.get()));
    EXPECT_TRUE(window->saveFailureNotice()->message().contains(QStringLiteral("cannot make the folder")));
}

} // namespace
