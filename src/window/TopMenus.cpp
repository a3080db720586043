/*
 * Finds or makes a top-level menu so that the bar's order does not depend on which caller comes
 * first. The menu's objectName is the only record that it exists: a search by that name comes
 * first, and a new menu gets the name for later calls.
 */
#include "window/TopMenus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <array>

namespace qorv {

namespace {

struct MenuRow {
    TopMenu which;
    const char* name;
    const char* caption;
};

constexpr std::array<MenuRow, 3> kMenus{{
    {TopMenu::Edit, "menuEdit", "編集(&E)"},
    {TopMenu::View, "menuView", "表示(&V)"},
    {TopMenu::Lyrics, "menuLyrics", "歌詞(&L)"},
}};

// The help menu's objectName in the original window.
constexpr const char* kHelpMenuName = "m01";

QAction* TopActionNamed(QMenuBar* bar, const QString& name)
{
    for (QAction* action : bar->actions()) {
        if (action->menu() != nullptr && action->menu()->objectName() == name)
            return action;
    }
    return nullptr;
}

} // namespace

QMenu* EnsureTopMenu(QMainWindow& window, TopMenu which)
{
    QMenuBar* bar = window.menuBar();
    std::size_t index = 0;
    // The search has no other end, so each TopMenu value needs its row in kMenus.
    while (kMenus[index].which != which)
        ++index;
    const QString name = QString::fromLatin1(kMenus[index].name);
    if (QAction* existing = TopActionNamed(bar, name))
        return existing->menu();

    // Insert before the first menu that follows it in the order and exists
    // already, or else before ヘルプ.
    QAction* before = nullptr;
    // With Edit and Lyrics on the bar, a call for View looks at the rows after its own, finds
    // Lyrics and goes in before it.
    for (std::size_t later = index + 1; later < kMenus.size() && before == nullptr; ++later)
        before = TopActionNamed(bar, QString::fromLatin1(kMenus[later].name));
    if (before == nullptr)
        before = TopActionNamed(bar, QString::fromLatin1(kHelpMenuName));

    auto* menu = new QMenu(QString::fromUtf8(kMenus[index].caption), bar);
    menu->setObjectName(name);
    if (before != nullptr)
        bar->insertMenu(before, menu);
    else
        bar->addMenu(menu);
    return menu;
}

} // namespace qorv
