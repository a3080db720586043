/*
 * Builds the lyrics view's menu entries and routes the menu, the shortcut and the screen list to
 * one window. Whatever needs that window to exist calls view(), which makes it on the first call
 * and hands back the same one afterwards. The check mark on the open entry follows the window's
 * show and hide events, so it stays right when the window closes by itself.
 */
#include "view/SingAlongMenu.h"

#include "view/SingAlongWindow.h"
#include "window/FormMain.h"
#include "window/KeyMap.h"
#include "window/TopMenus.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QShortcut>

namespace qorv {

SingAlongMenu::SingAlongMenu(FormMain& window, CdAudio& cd)
    : QObject(&window)
    , window_(window)
    , cd_(cd)
{
    setObjectName(QStringLiteral("SingAlongMenu"));
    menu_ = EnsureTopMenu(window, TopMenu::View);

    open_ = menu_->addAction(QStringLiteral("歌詞表示(&K)"));
    open_->setObjectName(QStringLiteral("SingAlongOpen"));
    open_->setCheckable(true);
    // Qt has already flipped the check when this runs, so the argument is the state asked for.
    // Closing tests view_ directly, since view() would make a window only to close it.
    connect(open_, &QAction::triggered, this, [this](bool on) {
        if (on)
            view().open();
        else if (view_ != nullptr)
            view_->close();
    });

    // The key is shown in the caption but bound by the shortcut below, which
    // stays quiet while a text box has the focus.
    const KeyBinding& key = KeyFor(KeyAction::ViewFullScreen);
    fullScreen_ = menu_->addAction(QStringLiteral("全画面表示(&F)\t") + key.shown);
    fullScreen_->setObjectName(QStringLiteral("SingAlongFullScreen"));
    fullScreen_->setToolTip(key.description);
    connect(fullScreen_, &QAction::triggered, this, &SingAlongMenu::fullScreenKey);

    screens_ = menu_->addMenu(QStringLiteral("表示する画面(&S)"));
    screens_->setObjectName(QStringLiteral("SingAlongScreens"));
    connect(screens_, &QMenu::aboutToShow, this, &SingAlongMenu::fillScreens);
    // Filled once here as well: a disabled submenu does not open, so aboutToShow alone could not
    // enable it.
    fillScreens();
    connect(qApp, &QGuiApplication::screenAdded, this, &SingAlongMenu::fillScreens);
    connect(qApp, &QGuiApplication::screenRemoved, this, &SingAlongMenu::fillScreens);

    auto* shortcut = new QShortcut(&window);
    shortcut->setObjectName(QString::fromLatin1(key.name));
    shortcut->setKeys(key.keys);
    shortcut->setContext(Qt::WindowShortcut);
    // With auto-repeat a held key would flip full screen back and forth.
    shortcut->setAutoRepeat(false);
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr)
            return; // keys belong to the text box
        fullScreenKey();
    });
}

SingAlongWindow& SingAlongMenu::view()
{
    if (view_ != nullptr)
        return *view_;
    SingAlongWindow::Sources sources;
    sources.device = [this] { return ReadDeviceReport(cd_); };
    sources.discKey = [this] { return window_.discSections().disc; };
    sources.trackTitle = [this](int track) { return window_.shownTrackTitle(track); };
    view_ = new SingAlongWindow(std::move(sources), window_.lyricsPath(), window_.settingsPath(), &window_);
    connect(view_, &SingAlongWindow::saveFailed, &window_, &FormMain::reportSaveFailure);
    // The menu item follows the window, however it was closed.
    view_->installEventFilter(this);
    return *view_;
}

void SingAlongMenu::fullScreenKey()
{
    SingAlongWindow& v = view();
    if (!v.isVisible()) {
        v.open();
        // open() brings back a stored full-screen state, and toggling then would undo it.
        if (!v.isFullScreen())
            v.toggleFullScreen();
    } else {
        v.toggleFullScreen();
    }
    // setChecked does not emit triggered, so the open and close handler does not run again.
    open_->setChecked(true);
}

bool SingAlongMenu::eventFilter(QObject* watched, QEvent* event)
{
    // Visibility is asked of the window, not taken from the event type: minimizing can send a hide
    // event while Qt still counts the window as visible.
    if (watched == view_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        open_->setChecked(view_->isVisible());
    return QObject::eventFilter(watched, event);
}

void SingAlongMenu::fillScreens()
{
    screens_->clear();
    const QList<QScreen*> screens = QGuiApplication::screens();
    screens_->setEnabled(screens.size() > 1);
    auto* group = new QActionGroup(screens_);
    QScreen* current = view_ != nullptr && view_->isVisible() ? view_->screen() : nullptr;
    for (QScreen* screen : screens) {
        const QRect g = screen->geometry();
        QAction* item = screens_->addAction(
            QStringLiteral("%1 (%2×%3)").arg(screen->name()).arg(g.width()).arg(g.height()));
        item->setCheckable(true);
        item->setChecked(screen == current);
        group->addAction(item);
        // Opening first restores the stored size and full-screen state, which moveToScreen then
        // carries over to the chosen screen.
        connect(item, &QAction::triggered, this, [this, screen] {
            SingAlongWindow& v = view();
            if (!v.isVisible())
                v.open();
            v.moveToScreen(screen);
            open_->setChecked(true);
        });
    }
}

} // namespace qorv
