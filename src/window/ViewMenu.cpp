/*
 * Puts the edit layout's view and a disc information command into the window's shared View menu,
 * which is made if it is not there yet.
 */
#include "window/ViewMenu.h"

#include "window/DiscInfoDialog.h"
#include "window/EditLayoutView.h"
#include "window/FormMain.h"
#include "window/TopMenus.h"

#include <QAction>
#include <QMenu>

namespace qorv {

void AddViewMenu(FormMain& window)
{
    new EditLayoutView(window);
    QMenu* menu = EnsureTopMenu(window, TopMenu::View);
    menu->addSeparator();
    QAction* info = menu->addAction(QStringLiteral("ディスク情報(&I)..."));
    info->setObjectName(QStringLiteral("DiscInfoAction"));
    QObject::connect(info, &QAction::triggered, &window, [&window] {
        // Key, track count and path are read at each click, so the dialog follows a change of
        // disc.
        DiscInfoDialog dialog(window.discKey(), window.lastTrackIndex() + 1, QString::fromStdString(window.lyricsPath()),
                              &window);
        dialog.exec();
    });
}

} // namespace qorv
