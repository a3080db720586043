#pragma once

#include <QObject>

class QAction;
class QMenu;

namespace qorv {

class CdAudio;
class FormMain;
class SingAlongWindow;

// The 表示(&V) menu of the main window and the sing-along window behind it:
// 歌詞表示 opens and closes the window, 全画面表示 (F11, also in the main
// window) turns its full screen on and off, 表示する画面 moves it to another
// screen when there are several. The window is made on first use, reads the
// position from the same CdAudio as the main window and the disc key from
// it, and reports a failed save in the main window's notice place.
class SingAlongMenu : public QObject {
    Q_OBJECT
public:
    SingAlongMenu(FormMain& window, CdAudio& cd);

    QMenu* menu() const { return menu_; }
    QAction* openAction() const { return open_; }
    QAction* fullScreenAction() const { return fullScreen_; }
    QMenu* screenMenu() const { return screens_; }
    // The sing-along window, made when first asked for.
    SingAlongWindow& view();
    bool hasView() const { return view_ != nullptr; }

    // What F11 does in the main window: opens the view full screen, or, when
    // it is open, turns its full screen on or off.
    void fullScreenKey();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillScreens();

    FormMain& window_;
    CdAudio& cd_;
    QMenu* menu_ = nullptr;
    QAction* open_ = nullptr;
    QAction* fullScreen_ = nullptr;
    QMenu* screens_ = nullptr;
    SingAlongWindow* view_ = nullptr;
};

} // namespace qorv
