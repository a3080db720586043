// What the window says at start-up when the settings name no disc it can
// play: the real device factory on real files, the notice it gives.

#include "disc/CdAudio.h"
#include "disc/DeviceFactory.h"
#include "support/DiscImage.h"
#include "support/FakeMciDevice.h"
#include "support/WaitUntil.h"
#include "window/DiscProblemNotice.h"
#include "window/SaveFailureNotice.h"
#include "window/FormMain.h"
#include "window/NoticeRow.h"
#include "window/NoticeStack.h"
#include "window/StartupNotices.h"

#include <QLayout>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qorv;
using Kind = DiscProblem::Kind;

namespace {

// Each row pairs a failure to stage with the kind of problem the factory must report and the text
// the notice must hold. The row's name picks the files to make in settingsFor and, with its spaces
// replaced, names the test, so it must match a branch there word for word. The settings then go
// through CreateCdAudioDevice, which fills in the problem, and ShowStartupNotices turns that
// problem into a row of the window, found by its object name. The later tests use a fake device or
// no window at all, and fill in the problem by hand.
struct Case {
    const char* name;
    Kind kind;
    // Fragments are searched for one by one, so their order here is not checked.
    std::vector<std::string> saying; // in the notice; "{dir}" is the program's folder
};

// GoogleTest builds a new fixture for every case, so each one starts with an empty folder and
// cannot see another case's files.
class StartupNotice : public ::testing::TestWithParam<Case> {
protected:
    // A fatal failure here keeps the test body from running. Without a valid folder the path would
    // be empty, and files such as "/cut.bin" would be aimed at the root of the disk.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    std::string folder() const { return dir.path().toStdString(); }

    // The settings each case starts with, files made as the case needs.
    DeviceSettings settingsFor(const std::string& name)
    {
        DeviceSettings settings;
        settings.output = "none";
        test::ImageLayout layout;
        // Three tracks of 150 sectors start at 0, 150 and 300 and end at 450.
        layout.tracks = {{150}, {150}, {150}};
        if (name == "no drive") {
            settings.drive = "/dev/qorv-no-such-drive";
        } else if (name == "missing image") {
            // Nothing creates this file; the path alone makes the case.
            settings.image = folder() + "/gone.cue";
        } else if (name == "truncated image") {
            settings.image = test::WriteDiscImage(folder(), "cut", layout);
            // 2352 bytes is one CD audio sector, so 200 of the 450 sectors remain: track 1, the
            // first 50 sectors of track 2 and nothing of track 3. The sheet still describes the
            // full length.
            std::filesystem::resize_file(folder() + "/cut.bin", 2352 * 200); // track 3 starts at 300
        } else if (name == "missing audio file") {
            settings.image = test::WriteDiscImage(folder(), "nobin", layout);
            // Only the audio goes and the sheet stays, so the notice has to name the .bin as
            // missing and not the .cue that the settings point at.
            std::filesystem::remove(folder() + "/nobin.bin");
        } else if (name == "file name in another code page") {
            test::WriteDiscImage(folder(), "ansi", layout);
            settings.image = folder() + "/ansi.cue";
            // Replaces the good sheet with one whose file name is not valid UTF-8: the byte FF
            // never occurs in it. The stream is a temporary, closed at the end of the statement,
            // so the sheet is complete on disk before the factory opens it.
            std::ofstream(settings.image) << "FILE \"\xCF\xE5\xF1\xED\xFF.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
        } else if (name == "garbage sheet") {
            settings.image = folder() + "/garbage.cue";
            std::ofstream(settings.image) << "this is no cue sheet\n\x01\x02\n";
        }
        // A name that matches no branch arrives here with neither drive nor image set.
        return settings;
    }

    QTemporaryDir dir;
};

TEST_P(StartupNotice, TellsTheCauseWhatToDoAndTheFileMeant)
{
    const Case& c = GetParam();
    std::ostringstream diagnostics;
    DiscProblem problem;
    // The test needs a device back even though the disc failed, because the window is built on it
    // below.
    const std::unique_ptr<MciDevice> device = CreateCdAudioDevice(settingsFor(c.name), diagnostics, problem);
    EXPECT_EQ(problem.kind, c.kind);
    EXPECT_NE(diagnostics.str().find(problem.detail), std::string::npos) << diagnostics.str(); // stderr still told

    // Locals are destroyed in reverse order: the window goes first, then cd, then the device
    // beneath them.
    CdAudio cd(*device);
    FormMain window(cd, folder(), [] {});
    ShowStartupNotices(window, problem);
    NoticeRow* notice = window.notices()->findChild<NoticeRow*>(QStringLiteral("DiscProblemNotice"));
    ASSERT_NE(notice, nullptr);
    // The window is never shown, so isVisible() would be false for any row; isVisibleTo asks
    // whether the row would appear along with the window.
    EXPECT_TRUE(notice->isVisibleTo(&window));
    const std::string message = notice->message().toStdString();
    // Taken by copy, because the placeholder is replaced in place.
    for (std::string expected : c.saying) {
        // Searches again after each replacement, since one fragment can hold the placeholder
        // twice, as the truncated image's does with cut.bin and cut.cue.
        for (auto at = expected.find("{dir}"); at != std::string::npos; at = expected.find("{dir}"))
            expected.replace(at, 5, folder());
        EXPECT_NE(message.find(expected), std::string::npos) << "missing \"" << expected << "\" in: " << message;
    }
    EXPECT_EQ(message.find("table of contents"), std::string::npos) << message;

    // The caption stays what the clock makes of a device with no disc.
    window.timer1Tick();
    // The tick is called directly, so the check does not depend on the timer's interval.
    EXPECT_EQ(window.caption(), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StartupNotice,
    ::testing::Values(
        Case{"no drive", Kind::NoDrive, {"CD ドライブ /dev/qorv-no-such-drive が見つかりません", "{dir}/qorv.ini", "Drive=", "Image="}},
        Case{"missing image", Kind::ImageMissing, {"イメージファイル {dir}/gone.cue が見つかりません", "{dir}/qorv.ini", "Image="}},
        Case{"truncated image", Kind::ImageShort, {"{dir}/cut.bin は {dir}/cut.cue に書かれた長さより短く", "途中で切れています"}},
        Case{"missing audio file", Kind::ImageFileMissing, {"イメージファイル {dir}/nobin.bin が見つかりません", "{dir}/nobin.cue"}},
        Case{"file name in another code page", Kind::ImageFileNameEncoding,
            {"{dir}/ansi.cue が使うファイルの名前は UTF-8 で書かれておらず", "と読んでもファイルが見つかりません", ".bin (CP932)",
                "UTF-8 で保存し直す"}},
        Case{"garbage sheet", Kind::ImageUnreadable, {"イメージファイル {dir}/garbage.cue を読めません (理由: ", "{dir}/qorv.ini"}}),
    [](const ::testing::TestParamInfo<Case>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, so "no
        // drive" becomes "no_drive". The names must also differ from one another.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

// The counterpart of the failing cases: the same factory and window with a whole image. It asks
// for any notice at all, not just the disc's row.
TEST(StartupNoticeWithDisc, APlayableImageShowsNoNotice)
{
    QTemporaryDir dir;
    test::ImageLayout layout;
    layout.tracks = {{150}, {150}};
    DeviceSettings settings;
    settings.output = "none";
    settings.image = test::WriteDiscImage(dir.path().toStdString(), "good", layout);
    std::ostringstream diagnostics;
    DiscProblem problem;
    const std::unique_ptr<MciDevice> device = CreateCdAudioDevice(settings, diagnostics, problem);
    EXPECT_EQ(problem.kind, Kind::None);
    CdAudio cd(*device);
    FormMain window(cd, dir.path().toStdString(), [] {});
    ShowStartupNotices(window, problem);
    EXPECT_FALSE(window.notices()->anyShown());
}

} // namespace

namespace {

// The start-up notice and a save failure stand one above the other; the
// window grows by both and gives back what each took when it is closed.
TEST(StartupNoticeWithOthers, NoticesStackAndTheWindowFitsThem)
{
    test::FakeMciDevice device;
    CdAudio cd(device);
    QTemporaryDir dir;
    // A folder that takes saves at start-up, then goes: the save fails.
    const std::string folder = dir.filePath(QStringLiteral("data")).toStdString();
    std::filesystem::create_directory(folder);
    FormMain window(cd, folder, [] {});
    // Settles the pending layout first, so that the height taken next is a fair base for the
    // comparisons below.
    window.layout()->activate();
    const int bare = window.height();
    // Must come after the window is built and before writeLyrics.
    std::filesystem::remove_all(folder);

    ShowStartupNotices(window, DiscProblem{Kind::ImageMissing, "/x/gone.cue", "/x/gone.cue", "gone"});
    const int withOne = window.height();
    EXPECT_GT(withOne, bare);
    window.writeLyrics("s", "k", "v"); // saved in the background: the failure comes later
    ASSERT_TRUE(test::WaitUntil([&] { return window.saveFailureNotice()->isVisibleTo(&window); }));
    EXPECT_GT(window.height(), withOne);
    auto* disc = window.notices()->findChild<NoticeRow*>(QStringLiteral("DiscProblemNotice"));
    EXPECT_TRUE(disc->isVisibleTo(&window));
    EXPECT_TRUE(window.saveFailureNotice()->isVisibleTo(&window));

    window.saveFailureNotice()->dismissButton()->click();
    // The exact height is compared, so space left behind by the closed row would fail here.
    EXPECT_EQ(window.height(), withOne);
    EXPECT_TRUE(disc->isVisibleTo(&window));
    disc->dismissButton()->click();
    EXPECT_EQ(window.height(), bare);
    EXPECT_FALSE(window.statusBar()->isVisible());
}

// A lyrics data file too large to read: said at start-up with the reason;
// a record made then is said to have failed, never to have been saved.
TEST(StartupNoticeOfDataFiles, AFileTooLargeToReadIsNamedAndNoSaveIsClaimed)
{
    test::FakeMciDevice device;
    CdAudio cd(device);
    QTemporaryDir dir;
    const std::string lyrics = dir.filePath(QStringLiteral("qorv.qlt")).toStdString();
    std::ofstream(lyrics, std::ios::binary) << "[52:37:45]\r\nTitle=t\r\n";
    // 2^31 + 16 is 2147483664 bytes, 16 past 2 GiB. The file still begins with a well-formed
    // section, so its size is what stands in the way of reading it.
    std::filesystem::resize_file(lyrics, (std::uintmax_t{1} << 31) + 16); // sparse: no disk taken
    FormMain window(cd, dir.path().toStdString(), [] {});
    ShowStartupNotices(window, DiscProblem{});
    auto* row = window.notices()->findChild<NoticeRow*>(QStringLiteral("DataFileNotice"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isVisibleTo(&window));
    const QString said = row->message();
    EXPECT_TRUE(said.startsWith(QString::fromStdString(lyrics) + QStringLiteral(" を読み込めません。理由: ファイルが大きすぎます")))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("qorv.ini"))) << "the settings file reads";

    // Here the refusal comes back from the call itself, unlike the background failure in the test
    // above.
    EXPECT_FALSE(window.writeLyrics("52:37:45-1", "T0", "00:01:00"));
    EXPECT_TRUE(window.saveFailureNotice()->message().contains(QStringLiteral("保存できませんでした")))
        << window.saveFailureNotice()->message().toStdString();
    // The condition is never true, so this waits out the full 700 ms; its result is ignored on
    // purpose.
    test::WaitUntil([] { return false; }, std::chrono::milliseconds(700)); // any report of the writer comes meanwhile
    EXPECT_FALSE(window.saveFailureNotice()->message().contains(QStringLiteral("保存しました")))
        << window.saveFailureNotice()->message().toStdString();
    EXPECT_EQ(std::filesystem::file_size(lyrics), (std::uintmax_t{1} << 31) + 16) << "the file is left as it was";
}

} // namespace

namespace {

// A refusal says what to check where the disc was named: qorv.ini's keys for
// a disc of the settings, the command line's path or --drive for one given
// there, the menu for one chosen in the window (whose disc stays).
TEST(DiscProblemOrigin, TheAdviceNamesWhereTheDiscCameFrom)
{
    using Origin = DiscOrigin;
    const QString ini = QStringLiteral("/data/qorv.ini");
    // Used with two origins below, so any difference between those messages comes from the origin
    // alone.
    const DiscProblem missing{Kind::ImageMissing, "/x/gone.cue", "/x/gone.cue", "gone"};
    const DiscProblem unreadable{Kind::ImageUnreadable, "/x/bad.cue", "/x/bad.cue", "no tracks"};
    const DiscProblem noDrive{Kind::NoDrive, "/dev/sr9", {}, "not found"};
    const DiscProblem noDisc{Kind::NoDisc, "", {}, "no disc"};
    const struct {
        const char* name;
        DiscProblem problem;
        Origin origin;
        std::vector<const char*> saying;
        std::vector<const char*> notSaying;
    } cases[] = {
        {"image of the settings", missing, Origin::Settings, {"/data/qorv.ini の [cdaudio] の Image=", "ディスクイメージを開く"}, {"コマンドライン"}},
        {"image of the command line", missing, Origin::CommandLine, {"コマンドラインで指定したパス", "ディスクイメージを開く"}, {"Image=", "qorv.ini"}},
        {"image of the menu", unreadable, Origin::Menu, {"no tracks", "で選び直してください", "ディスクは変わっていません"}, {"Image=", "qorv.ini", "コマンドライン"}},
        {"drive of the settings", noDrive, Origin::Settings, {"/data/qorv.ini の [cdaudio] の Drive=", "Image="}, {"--drive"}},
        {"drive of the command line", noDrive, Origin::CommandLine, {"コマンドラインの --drive", "/dev/sr9"}, {"Drive="}},
        {"drive of the menu", noDisc, Origin::Menu, {"もう一度 ディスク → ドライブを使う", "ディスクは変わっていません"}, {"Image=", "起動し直"}},
    };
    for (const auto& c : cases) {
        // All rows fail on the same lines, so the trace tells which one it was.
        SCOPED_TRACE(c.name);
        const std::string message = DiscProblemMessage(c.problem, c.origin, ini).toStdString();
        for (const char* part : c.saying)
            EXPECT_NE(message.find(part), std::string::npos) << "missing \"" << part << "\" in: " << message;
        // The search is case-sensitive: "--drive" in the command line's advice does not count as
        // the forbidden "Drive=".
        for (const char* part : c.notSaying)
            EXPECT_EQ(message.find(part), std::string::npos) << "\"" << part << "\" in: " << message;
    }
}

} // namespace
