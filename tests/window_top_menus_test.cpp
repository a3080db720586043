#include "support/WindowFixture.h"
#include "window/TopMenus.h"

#include <QMenu>
#include <QMenuBar>

using qorv::TopMenu;

namespace {

class TopMenus : public qorv::test::WindowFixture {
protected:
    QStringList captions()
    {
        QStringList shown;
        for (QAction* action : window().menuBar()->actions())
            shown << action->text();
        return shown;
    }
    qorv::FormMain& window() { return *window_; }
    void SetUp() override
    {
        device.insertDisc(3, "01:12:53");
        window_ = &open();
    }
    qorv::FormMain* window_ = nullptr;
};

// Features ask for their menus in any order; the bar always reads ディスク,
// 編集, 表示, 歌詞, ヘルプ, and asking again gives the same menu.
TEST_F(TopMenus, StandBetweenDiscAndHelpInTheirOrderWhateverOrderTheyAreAskedFor)
{
    // The window adds 編集 for the timing recorder itself.
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("ディスク(&D)"), QStringLiteral("編集(&E)"),
                                       QStringLiteral("ヘルプ(&H)")}));
    QMenu* lyrics = qorv::EnsureTopMenu(window(), TopMenu::Lyrics);
    QMenu* edit = qorv::EnsureTopMenu(window(), TopMenu::Edit);
    QMenu* view = qorv::EnsureTopMenu(window(), TopMenu::View);
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("ディスク(&D)"), QStringLiteral("編集(&E)"),
                                       QStringLiteral("表示(&V)"), QStringLiteral("歌詞(&L)"),
                                       QStringLiteral("ヘルプ(&H)")}));
    EXPECT_EQ(qorv::EnsureTopMenu(window(), TopMenu::Lyrics), lyrics);
    EXPECT_EQ(qorv::EnsureTopMenu(window(), TopMenu::Edit), edit);
    EXPECT_EQ(qorv::EnsureTopMenu(window(), TopMenu::View), view);
    EXPECT_EQ(window().menuBar()->actions().size(), 5);
}

} // namespace
