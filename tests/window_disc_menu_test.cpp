// ディスク → ディスクイメージを開く…, the recent discs, a dropped file and
// ドライブを使う, on the real device over images written for the test: the
// window runs on the disc opened, which is kept for the next start; a disc
// that does not open leaves the one playing, and the notice says so.

#include "app/CommandLine.h"
#include "app/DeviceChoice.h"
#include "app/RecentDiscs.h"
#include "disc/CdAudio.h"
#include "disc/DeviceFactory.h"
#include "profile/Profile.h"
#include "support/DiscImage.h"
#include "support/WaitUntil.h"
#include "window/DiscMenu.h"
#include "window/FormMain.h"
#include "window/NoticeRow.h"
#include "window/NoticeStack.h"
#include "window/SaveFailureNotice.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>

using namespace qorv;

namespace {

// Each test gets its own temporary folder holding a two-track and a three-track image, and start()
// builds device, CdAudio, window and menu on one of them in that order. Opening a disc is
// asynchronous, so tests pass the action to run(), which waits for the menu's finished signal and
// returns whether the disc opened. Results are then read from three places: the window, the
// CdAudio object, and qorv.ini as the next start would read it. The images differ in length, so
// the disc key alone tells which one is open.
class DiscMenuTest : public ::testing::Test {
protected:
    // The keys are the disc's last frame at 75 frames a second: two tracks of 150 make 300 frames,
    // so frame 299 is 3 s and 74 frames; three make 450, so frame 449 is 5 s and 74 frames.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        two = image("two", 2);     // key 00:03:74
        three = image("three", 3); // key 00:05:74
    }

    std::string folder() const { return dir.path().toStdString(); }
    std::string settingsFile() const { return folder() + "/qorv.ini"; }

    // Every track is 150 sectors, so only the number of tracks decides the disc key.
    std::string image(const std::string& stem, int tracks)
    {
        test::ImageLayout layout;
        layout.tracks.assign(static_cast<std::size_t>(tracks), test::ImageTrack{150});
        return test::WriteDiscImage(folder(), stem, layout);
    }

    // The program's start on `settings`, the disc menu made as main.cpp makes it.
    void start(const std::string& startImage, const std::string& drive = {})
    {
        // The menu gets two sets of settings: the ones the window started on, and a copy with no
        // image and the given drive, for going back to the drive.
        DeviceSettings settings;
        settings.output = "none";
        settings.image = startImage;
        std::ostringstream diagnostics;
        device = CreateCdAudioDevice(settings, diagnostics);
        cd = std::make_unique<CdAudio>(*device);
        window = std::make_unique<FormMain>(*cd, folder(), [] {});
        DeviceSettings driveSettings = settings;
        driveSettings.image.clear();
        driveSettings.drive = drive;
        menu = new DiscMenu(*window, *cd, settings, driveSettings);
    }

    // Runs `open` and waits for the menu to finish; whether the disc opened.
    bool run(const std::function<void()>& open)
    {
        // Stays empty until finished arrives, so a disc that was refused (false) is not confused
        // with a menu that never answered.
        std::optional<bool> result;
        // Connected before `open` runs, so a finish signalled from within the call is caught too.
        const auto connection = QObject::connect(menu, &DiscMenu::finished, [&](bool opened) { result = opened; });
        open();
        const bool done = test::WaitUntil([&] { return result.has_value(); });
        // The slot writes to a local of this call, so it must be gone before the call returns; a
        // later open would otherwise write through a dangling reference.
        QObject::disconnect(connection);
        EXPECT_TRUE(done) << "the disc menu never finished";
        return result.value_or(false);
    }

    // Empty when the row does not exist or is hidden. Visibility is asked relative to the window,
    // so the answer does not depend on the window itself being on screen.
    QString discNotice() const
    {
        auto* row = window->notices()->findChild<NoticeRow*>(QStringLiteral("DiscProblemNotice"));
        return row != nullptr && row->isVisibleTo(window.get()) ? row->message() : QString();
    }

    // What the next start would open: [cdaudio] as the program reads it.
    std::string nextStartImage() const { return DeviceSettingsFor(DataFiles(folder()), RunOptions{}).image; }

    // Declared first and so destroyed last: the image files outlast the device that reads them.
    QTemporaryDir dir;
    std::string two, three;
    // Members are destroyed in reverse order: the window, with its menu, goes before the CdAudio
    // it refers to, and that before its device.
    std::unique_ptr<MciDevice> device;
    std::unique_ptr<CdAudio> cd;
    std::unique_ptr<FormMain> window;
    DiscMenu* menu = nullptr; // owned by the window
};

TEST_F(DiscMenuTest, ItemsStandBelowTheOriginalOnesWithTheirKey)
{
    start(two);
    QMenu* disc = window->menuBar()->actions().first()->menu();
    const QList<QAction*> items = disc->actions();
    // The indexes up to 7 below are valid only after this check.
    ASSERT_GE(items.size(), 8);
    EXPECT_EQ(items[0], window->m04());
    EXPECT_EQ(items[3], window->m07());
    EXPECT_TRUE(items[4]->isSeparator());
    EXPECT_EQ(items[5], menu->openAction());
    EXPECT_EQ(items[5]->text(), QStringLiteral("ディスクイメージを開く(&O)..."));
    EXPECT_EQ(items[5]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(items[6]->menu(), menu->recentMenu());
    EXPECT_EQ(items[7], menu->driveAction());
    EXPECT_EQ(items[7]->text(), QStringLiteral("ドライブを使う(&U)"));
}

TEST_F(DiscMenuTest, TheDiscChosenPlaysAtOnceAndOpensNextTime)
{
    start(two);
    ASSERT_EQ(window->discKey(), "00:03:74");
    // Typed over the first disc, to prove that changing the disc empties the title boxes.
    window->text2(0)->setText(QStringLiteral("old disc's title"));
    // Answers with a path in place of the file dialog, which would block the test.
    menu->setPrompts({[this](QWidget*) { return QString::fromStdString(three); }});
    // Atomic because the reader sets it on another thread while this one waits.
    std::atomic<bool> offTheWindowsThread{false};
    menu->setReader([&](const DeviceSettings& settings) {
        offTheWindowsThread = QThread::currentThread() != qApp->thread();
        return OpenDiscFor(settings);
    });

    EXPECT_TRUE(run([&] { menu->openAction()->trigger(); }));
    EXPECT_TRUE(offTheWindowsThread);
    EXPECT_EQ(window->discKey(), "00:05:74");
    EXPECT_EQ(window->lastTrackIndex(), 2);
    EXPECT_FALSE(window->commandMusicList(2)->isHidden());
    EXPECT_EQ(window->commandMusicList(2)->text(), QStringLiteral("3"));
    EXPECT_EQ(window->text2(0)->text(), QString()); // タイトル登録 would give it to the new disc
    EXPECT_TRUE(window->commandPlay()->isEnabled());
    EXPECT_EQ(nextStartImage(), three);
    EXPECT_EQ(ReadRecentDiscs(settingsFile()), std::vector<std::string>{three});

    // The device plays the new disc.
    window->commandMusicListClick(2);
    // Buttons count from 0 and tracks from 1, so button 2 is track 3, which the first disc does
    // not have.
    EXPECT_EQ(cd->GetNowTrack(), 3);
}

TEST_F(DiscMenuTest, RecentDiscsNewestFirstEachOnceAndOpenedFromTheList)
{
    start(two);
    EXPECT_TRUE(run([&] { menu->openImage(three); }));
    EXPECT_TRUE(run([&] { menu->openImage(two); }));
    EXPECT_TRUE(run([&] { menu->openImage(three); }));
    // Three opens leave two entries: opening `three` again moves it to the front instead of
    // listing it twice.
    EXPECT_EQ(ReadRecentDiscs(settingsFile()), (std::vector<std::string>{three, two}));

    // Sent by hand, as the menu is never popped up here; the entries are looked up after it.
    emit menu->recentMenu()->aboutToShow();
    auto* second = menu->recentMenu()->findChild<QAction*>(QStringLiteral("RecentDisc_2"));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->text().contains(QString::fromStdString(two)));
    EXPECT_TRUE(run([&] { second->trigger(); }));
    EXPECT_EQ(window->discKey(), "00:03:74");
    EXPECT_EQ(nextStartImage(), two);
}

TEST_F(DiscMenuTest, ASheetDroppedOnTheWindowOpens)
{
    start(two);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(three))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Qt's drag protocol offers the data first; a drop follows only where the enter was accepted.
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(run([&] { QApplication::sendEvent(window.get(), &drop); }));
    EXPECT_EQ(window->discKey(), "00:05:74");
    EXPECT_EQ(nextStartImage(), three);
}

TEST_F(DiscMenuTest, ARefusedDiscLeavesTheOnePlayingAndTheNoticeNamesTheMenu)
{
    start(two);
    // Track 2, not the first, so that a restart of the old disc would show in the track number.
    window->commandMusicListClick(1);
    const std::string gone = folder() + "/gone.cue";
    EXPECT_FALSE(run([&] { menu->openImage(gone); }));
    EXPECT_EQ(window->discKey(), "00:03:74");
    EXPECT_EQ(cd->GetNowTrack(), 2); // still playing where it was
    EXPECT_FALSE(window->commandPlay()->isEnabled());
    const QString notice = discNotice();
    EXPECT_TRUE(notice.contains(QString::fromStdString(gone))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("ディスク → ディスクイメージを開く… で選び直してください"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("ディスクは変わっていません"))) << notice.toStdString();
    EXPECT_FALSE(notice.contains(QStringLiteral("Image="))) << notice.toStdString();
    EXPECT_EQ(ReadIniString("cdaudio", "Image", "<none>", settingsFile()), "<none>");
    EXPECT_TRUE(ReadRecentDiscs(settingsFile()).empty());

    // The next disc that opens takes the notice away.
    EXPECT_TRUE(run([&] { menu->openImage(three); }));
    EXPECT_EQ(discNotice(), QString());
}

TEST_F(DiscMenuTest, UseDriveSwitchesBackAndKeepsTheDriveForNextTime)
{
    ASSERT_TRUE(WriteIniString("cdaudio", "Drive", "/dev/sr7", settingsFile()));
    start(two, "/dev/sr7");
    // Stores an image first, so the failed switch to the drive has something it could wrongly
    // erase.
    EXPECT_TRUE(run([&] { menu->openImage(three); }));
    ASSERT_EQ(nextStartImage(), three);

    // A drive that is not there: the image plays on, nothing is written.
    EXPECT_FALSE(run([&] { menu->useDrive(); }));
    EXPECT_EQ(window->discKey(), "00:05:74");
    EXPECT_EQ(nextStartImage(), three);
    EXPECT_TRUE(discNotice().contains(QStringLiteral("/dev/sr7"))) << discNotice().toStdString();
    EXPECT_TRUE(discNotice().contains(QStringLiteral("ディスクは変わっていません"))) << discNotice().toStdString();

    // A drive with a disc in it (the two-track image stands in for it).
    menu->setReader([this](const DeviceSettings& settings) {
        EXPECT_TRUE(settings.image.empty());
        EXPECT_EQ(settings.drive, "/dev/sr7");
        DeviceSettings asImage = settings;
        asImage.image = two;
        OpenedDisc opened = OpenDiscFor(asImage);
        // Puts back the settings that were asked for, since the copy handed to OpenDiscFor names
        // the image.
        opened.settings = settings;
        return opened;
    });
    EXPECT_TRUE(run([&] { menu->useDrive(); }));
    EXPECT_EQ(window->discKey(), "00:03:74");
    EXPECT_EQ(ReadIniString("cdaudio", "Image", "<none>", settingsFile()), "");
    const DeviceSettings next = DeviceSettingsFor(DataFiles(folder()), RunOptions{});
    EXPECT_EQ(next.image, "");
    EXPECT_EQ(next.drive, "/dev/sr7");
}

TEST_F(DiscMenuTest, APathTheSettingsFileCannotHoldOpensButIsNotKept)
{
    start(two);
    // Hangul is not in Shift_JIS: stored, it would come back as "?" and name no file.
    const std::string korean = image("노래", 3);
    // The open itself succeeds; only the storing is refused, for the start image and the recent
    // list alike.
    EXPECT_TRUE(run([&] { menu->openImage(korean); }));
    EXPECT_EQ(window->discKey(), "00:05:74");
    EXPECT_EQ(ReadIniString("cdaudio", "Image", "<none>", settingsFile()), "<none>");
    EXPECT_TRUE(ReadRecentDiscs(settingsFile()).empty());
    EXPECT_TRUE(window->saveFailureNotice()->message().contains(QStringLiteral("次の起動では開きません")))
        << window->saveFailureNotice()->message().toStdString();
}

TEST_F(DiscMenuTest, TheWindowTicksWhileADiscIsRead)
{
    start(two);
    // Holds the reader in its loop, so the checks below run while the disc is still being read.
    // Nothing before the release may leave the test early, as the reader refers to this local.
    std::atomic<bool> release{false};
    menu->setReader([&](const DeviceSettings& settings) {
        while (!release)
            QThread::msleep(5);
        return OpenDiscFor(settings);
    });
    // run() cannot be used here: it would wait for a finish that comes only after the release.
    std::optional<bool> result;
    QObject::connect(menu, &DiscMenu::finished, [&](bool opened) { result = opened; });
    menu->openImage(three);
    EXPECT_TRUE(menu->busy());
    EXPECT_FALSE(menu->openAction()->isEnabled());
    // A text the clock does not show by itself, so any change proves a tick.
    window->labelNowTime()->setText(QStringLiteral("NowTime"));
    // The window's own timer keeps ticking meanwhile.
    EXPECT_TRUE(test::WaitUntil([&] { return window->labelNowTime()->text() != QStringLiteral("NowTime"); }));
    menu->openImage(two); // waits its turn: ignored while busy
    release = true;
    EXPECT_TRUE(test::WaitUntil([&] { return result.has_value(); }));
    // The key of `three`: had the second request been queued, the two-track disc's 00:03:74 could
    // follow.
    EXPECT_EQ(window->discKey(), "00:05:74");
    EXPECT_TRUE(menu->openAction()->isEnabled());
}

} // namespace
