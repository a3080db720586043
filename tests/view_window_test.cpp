// The sing-along window in the program: its menu, its keys, where it keeps
// its place in qorv.ini, how it follows the device, and that a paused disc
// costs no paints.

#include "profile/Profile.h"
#include "disc/CdFormat.h"
#include "support/WindowFixture.h"
#include "view/SingAlongMenu.h"
#include "view/SingAlongWindow.h"
#include "window/SaveFailureNotice.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <filesystem>

using namespace qorv;

namespace {

class ViewWindow : public test::WindowFixture {
protected:
    void SetUp() override
    {
        test::WindowFixture::SetUp();
        device.insertDisc(3, "45:00:10", "01:00:00:00");
        device.setReply("status cdaudio mode", "stopped");
    }
    FormMain& start()
    {
        FormMain& w = open();
        w.timer1()->stop();
        menu = new SingAlongMenu(w, cd);
        w.show();
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }
    std::string setting(const char* key) { return ReadIniString("SingAlong", key, "", settingsFile()); }
    void pressF11(FormMain& w, QWidget* focus)
    {
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_F11);
        (void)w;
    }
    SingAlongMenu* menu = nullptr;
};

TEST_F(ViewWindow, TheViewMenuStandsBetweenDiscAndHelp)
{
    FormMain& w = start();
    QStringList captions;
    for (QAction* action : w.menuBar()->actions())
        captions << action->text();
    const auto disc = captions.indexOf(QStringLiteral("ディスク(&D)"));
    const auto view = captions.indexOf(QStringLiteral("表示(&V)"));
    const auto help = captions.indexOf(QStringLiteral("ヘルプ(&H)"));
    ASSERT_GE(view, 0);
    EXPECT_LT(disc, view);
    EXPECT_LT(view, help);
    EXPECT_EQ(menu->openAction()->text(), QStringLiteral("歌詞表示(&K)"));
    EXPECT_TRUE(menu->fullScreenAction()->text().endsWith(QStringLiteral("\tF11")));
    // One screen here: nothing to choose.
    EXPECT_EQ(menu->screenMenu()->isEnabled(), QGuiApplication::screens().size() > 1);
}

// F11 in the main window opens the view full screen on the window's screen
// and turns it off again; Esc in the view leaves full screen; every change
// is kept in qorv.ini, and the next opening comes back the same way.
TEST_F(ViewWindow, F11AndEscTurnFullScreenOnAndOffAndTheIniKeepsIt)
{
    FormMain& w = start();
    pressF11(w, w.commandPlay());
    ASSERT_TRUE(menu->hasView());
    SingAlongWindow& view = menu->view();
    EXPECT_TRUE(view.isVisible());
    EXPECT_TRUE(view.isFullScreen());
    EXPECT_EQ(view.geometry(), view.screen()->geometry());
    EXPECT_TRUE(menu->openAction()->isChecked());
    EXPECT_EQ(setting("FullScreen"), "1");
    EXPECT_EQ(setting("Screen"), view.screen()->name().toStdString());

    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.isFullScreen());
    EXPECT_EQ(setting("FullScreen"), "0");
    const QRect normal = view.geometry();
    EXPECT_LT(normal.width(), view.screen()->geometry().width());

    // F11 in the view itself: on, and off again to the same size.
    QTest::keyClick(&view, Qt::Key_F11);
    EXPECT_TRUE(view.isFullScreen());
    QTest::keyClick(&view, Qt::Key_F11);
    EXPECT_FALSE(view.isFullScreen());
    EXPECT_EQ(view.geometry().size(), normal.size());

    // Moved and resized by the user, then closed: the next opening is there.
    view.setGeometry(QRect(normal.topLeft() + QPoint(20, 10), QSize(500, 300)));
    const QRect moved = view.geometry();
    menu->openAction()->trigger(); // unchecks: closes
    EXPECT_FALSE(view.isVisible());
    EXPECT_FALSE(menu->openAction()->isChecked());
    EXPECT_EQ(setting("Width"), "500");
    EXPECT_EQ(setting("Height"), "300");
    menu->openAction()->trigger();
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.geometry(), moved);

    // Stored full screen: it opens full screen.
    view.close();
    ASSERT_TRUE(WriteIniString("SingAlong", "FullScreen", "1", settingsFile()));
    view.open();
    EXPECT_TRUE(view.isFullScreen());
}

TEST_F(ViewWindow, F11DoesNothingWhileATextBoxHasTheFocus)
{
    FormMain& w = start();
    pressF11(w, w.text1());
    EXPECT_FALSE(menu->hasView() && menu->view().isVisible());
    EXPECT_EQ(setting("FullScreen"), "");
}

// The place cannot be saved (qorv.ini is a folder here): the main window
// says so in its notice place, and the view goes full screen all the same.
TEST_F(ViewWindow, APlaceThatCannotBeSavedIsToldInTheMainWindow)
{
    std::filesystem::create_directory(settingsFile());
    FormMain& w = start();
    pressF11(w, w.commandPlay());
    EXPECT_TRUE(menu->view().isFullScreen());
    ASSERT_TRUE(w.saveFailureNotice()->isVisible());
    EXPECT_TRUE(w.saveFailureNotice()->message().contains(QStringLiteral("qorv.ini")))
        << w.saveFailureNotice()->message().toStdString();
}

// The view follows the device the main window uses: it shows the line due
// at the position reported, carried on by the clock between reports; while
// the disc plays through a line it works out frames at the display's pace;
// paused, it stops doing so and paints nothing more.
class FollowingView : public ViewWindow {
protected:
    void SetUp() override
    {
        ViewWindow::SetUp();
        const std::string track = "45:00:10-1";
        ASSERT_TRUE(WriteIniString(track, "T0", "00:01:00", lyricsFile()));
        ASSERT_TRUE(WriteIniString(track, "W0", "あいうえお", lyricsFile()));
        for (int k = 0; k < 5; ++k)
            ASSERT_TRUE(WriteIniString(track, "S0-" + std::to_string(k), cd::FormatTrackTime(75 + 30 * k), lyricsFile()));
    }
    std::unique_ptr<SingAlongWindow> makeView(FormMain& w)
    {
        SingAlongWindow::Sources sources;
        sources.device = [this] { return ReadDeviceReport(cd); };
        sources.discKey = [&w] { return w.discKey(); };
        sources.monotonicNs = [this] { return nowNs; };
        auto view = std::make_unique<SingAlongWindow>(sources, w.lyricsPath(), w.settingsPath());
        view->resize(640, 360);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }
    std::int64_t nowNs = 5'000'000'000;
};

// The timing settings' display offset moves the view's lyrics as it moves
// the main window's: 200 ms earlier here.
TEST_F(FollowingView, TheDisplayOffsetMovesTheLyrics)
{
    ASSERT_TRUE(WriteIniString("Config", "DisplayOffsetMs", "200", settingsFile()));
    FormMain& w = start();
    auto view = makeView(w);
    device.setReply("status cdaudio mode", "playing");
    device.setPosition("01:00:01:45"); // frame 120, shown as frame 135
    view->tick();
    EXPECT_EQ(view->frame().sungChars, 2);
    EXPECT_NEAR(view->frame().sweep, 0.0, 0.01);
}

TEST_F(FollowingView, FollowsTheDeviceAndAPausedDiscCostsNoPaints)
{
    FormMain& w = start();
    auto viewOwner = makeView(w);
    SingAlongWindow& view = *viewOwner;

    // Playing, 1.6 s into track 1 (frame 120: the second character half swept).
    device.setReply("status cdaudio mode", "playing");
    device.setPosition("01:00:01:45");
    view.tick();
    EXPECT_EQ(view.frame().line, "あいうえお");
    EXPECT_EQ(view.frame().sungChars, 1);
    EXPECT_NEAR(view.frame().sweep, 0.5, 0.01);
    EXPECT_TRUE(view.animating());
    // 10 ms later by the clock, the device still in the same sector: the
    // sweep has moved on inside it by the clock (10 ms of the character's 400).
    nowNs += 10'000'000;
    view.tick();
    EXPECT_EQ(view.frame().sungChars, 1);
    EXPECT_NEAR(view.frame().sweep, 0.5 + 10.0 / 400, 0.002);
    // 190 ms on, the device at frame 135: the third character starts.
    nowNs += 190'000'000;
    device.setPosition("01:00:01:60");
    view.tick();
    EXPECT_EQ(view.frame().sungChars, 2);
    EXPECT_NEAR(view.frame().sweep, 0.0, 0.05);

    // Paused at 01:00:02:00: no more frames at the display's pace, and idle
    // polls paint nothing.
    device.setReply("status cdaudio mode", "stopped");
    device.setPosition("01:00:02:00");
    nowNs += 10'000'000;
    view.tick();
    EXPECT_FALSE(view.animating());
    QApplication::processEvents();
    const std::int64_t painted = view.paintCount();
    for (int i = 0; i < 10; ++i) {
        nowNs += 100'000'000;
        view.tick();
        QApplication::processEvents();
    }
    EXPECT_EQ(view.paintCount(), painted);
    EXPECT_FALSE(view.animating());

    // The disc taken out: the view says so.
    device.setReply("status cdaudio position", "", 276);
    view.tick();
    EXPECT_EQ(view.frame().message, "ディスクが入っていません");
}

} // namespace
