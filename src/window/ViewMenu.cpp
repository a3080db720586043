/*
 * Adds the disc information item to the 表示 menu and builds the dialog it opens. Each trigger makes
 * a new dialog from the window's disc state at that moment, so nothing is carried over from an
 * earlier opening.
 */
#include "window/ViewMenu.h"

#include "window/DiscInfoDialog.h"
#include "window/EditLayoutView.h"
#include "window/FormMain.h"
#include "window/TopMenus.h"

#include <QAction>
#include <QMenu>

#include <memory>

namespace qorv {

void AddViewMenu(FormMain& window)
{
    new EditLayoutView(window);
    QMenu* menu = EnsureTopMenu(window, TopMenu::View);
    menu->addSeparator();
    QAction* info = menu->addAction(QStringLiteral("ディスク情報(&I)..."));
    info->setObjectName(QStringLiteral("DiscInfoAction"));
    QObject::connect(info, &QAction::triggered, &window, [&window] {
        // The window is the dialog's parent, but the unique_ptr deletes it as soon as exec()
        // returns; otherwise each opening would leave one more child behind.
        const std::unique_ptr<DiscInfoDialog> dialog(MakeDiscInfoDialog(window));
        dialog->exec();
    });
}

DiscInfoDialog* MakeDiscInfoDialog(FormMain& window)
{
    DiscInfo info;
    info.discKey = window.discKey();
    // The index counts from 0, so a last index of 2 gives 3 tracks.
    info.trackCount = window.lastTrackIndex() + 1;
    info.ids = window.discIds();
    info.sections = window.discSections();
    info.canGiveAway = CanGiveAwaySections(info.sections, window.lyricsPath(), info.trackCount);
    auto* dialog = new DiscInfoDialog(info, QString::fromStdString(window.lyricsPath()), &window);
    QObject::connect(dialog, &DiscInfoDialog::sectionsChanged, &window, &FormMain::useDiscSections);
    return dialog;
}

} // namespace qorv
