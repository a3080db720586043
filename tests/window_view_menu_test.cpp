// 表示 → 編集用の表示 and ディスク情報….

#include "profile/Profile.h"
#include "support/WindowFixture.h"
#include "window/DiscInfoDialog.h"
#include "window/EditLayoutView.h"
#include "window/ViewMenu.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest/QTest>

using qorv::FormMain;

namespace {

// A test opens the window through openWithMenu, which also puts the menu on it, then reaches the
// items by their object names. cutOff measures real positions, so showAndSettle has to run before
// it.
class ViewMenu : public qorv::test::WindowFixture {
protected:
    FormMain& openWithMenu(int tracks)
    {
        device.insertDisc(tracks, "52:37:45");
        FormMain& w = open();
        qorv::AddViewMenu(w);
        return w;
    }
    // Looked up again on each call, because a test may open a second window; null when the window
    // has no such action.
    QAction* editLayout() const { return window->findChild<QAction*>(QStringLiteral("EditLayoutAction")); }
    void showAndSettle()
    {
        window->show();
        // A failed ASSERT returns from this helper only, and needs it to return void; the calling
        // test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents(); // the window's own sizing, then the edit size after it
    }
    // The controls shown that lie outside the client area, by name.
    QStringList cutOff() const
    {
        QStringList names;
        const QRect client = window->centralWidget()->rect();
        for (QObject* child : window->centralWidget()->children()) {
            auto* control = qobject_cast<QWidget*>(child);
            // A child's geometry() is in its parent's coordinates, as is the central widget's
            // rect(), so the two compare directly. A control that sticks out by a single pixel is
            // listed.
            if (control != nullptr && !control->isHidden() && !client.contains(control->geometry()))
                names << control->objectName();
        }
        return names;
    }
};

TEST_F(ViewMenu, StandsBetweenDiscAndHelpWithItsTwoItems)
{
    FormMain& w = openWithMenu(3);
    QStringList titles;
    for (QAction* action : w.menuBar()->actions())
        titles << action->text();
    // 表示 after ディスク and 編集 (where that menu is), before 歌詞 and ヘルプ.
    titles.removeAll(QStringLiteral("編集(&E)"));
    titles.removeAll(QStringLiteral("歌詞(&L)"));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("ディスク(&D)"), QStringLiteral("表示(&V)"), QStringLiteral("ヘルプ(&H)")}));
    ASSERT_NE(editLayout(), nullptr);
    EXPECT_TRUE(editLayout()->isCheckable());
    EXPECT_FALSE(editLayout()->isChecked());
    EXPECT_NE(w.findChild<QAction*>(QStringLiteral("DiscInfoAction")), nullptr);
}

TEST_F(ViewMenu, EditLayoutShowsEveryControlAndIsRemembered)
{
    openWithMenu(18);
    showAndSettle();
    EXPECT_FALSE(cutOff().isEmpty()); // the arrangement leaves the editing controls out of view
    const QSize arranged = window->size();

    // No events are processed between the toggle and the checks below, so the saved value and the
    // new layout must both be in place when setChecked returns.
    editLayout()->setChecked(true);
    EXPECT_EQ(qorv::ReadIniString("View", "EditLayout", "", settingsFile()), "1");
    EXPECT_EQ(cutOff(), QStringList());

    // The next start opens at that size.
    openWithMenu(18);
    // Checked before the window is shown: the item takes its state from the saved setting, not
    // from the size.
    EXPECT_TRUE(editLayout()->isChecked());
    showAndSettle();
    EXPECT_EQ(cutOff(), QStringList());

    editLayout()->setChecked(false);
    EXPECT_EQ(qorv::ReadIniString("View", "EditLayout", "", settingsFile()), "0");
    // The size was measured on the first window, so this also shows that the second one, enlarged
    // from its start, can go back to the plain arrangement.
    EXPECT_EQ(window->size(), arranged);
}

TEST_F(ViewMenu, DiscInfoShowsTheKeyAndTheTrackCountAndCopiesTheKey)
{
    qorv::DiscInfoDialog dialog("52:37:45", 12, QStringLiteral("/p/qorv.qlt"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("DiscInfoKey"))->text(), QStringLiteral("52:37:45"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("DiscInfoTracks"))->text(), QStringLiteral("12"));
    EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("DiscInfoHow"))->text().contains(QStringLiteral("[52:37:45-1] から [52:37:45-12]")));
    // Emptied first, so that a key already on the clipboard cannot make the next check pass.
    QGuiApplication::clipboard()->clear();
    dialog.copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("52:37:45"));

    // No disc: the device answers NULs, and there is nothing to copy.
    qorv::DiscInfoDialog none(std::string(8, '\0'), 0, QStringLiteral("/p/qorv.qlt"));
    // Eight NULs are as long as a real key such as 52:37:45, so the length alone cannot tell that
    // there is no disc; discKey() has to turn them into an empty text.
    EXPECT_EQ(none.discKey(), QString());
    EXPECT_FALSE(none.copyButton()->isEnabled());
    EXPECT_TRUE(none.findChild<QLabel*>(QStringLiteral("DiscInfoKey"))->text().contains(QStringLiteral("ディスクがありません")));
}

} // namespace
