#pragma once

#include "disc/DeviceFactory.h"

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace qorv {

class CdAudio;
class FormMain;

// The ディスク(&D) menu's open commands, below the original items:
// ディスクイメージを開く… (Ctrl+O), 最近使ったディスク and ドライブを使う, and a
// sheet or image dropped on the window. The disc is read on a thread of its
// own, then handed to the device (DiscChanger) on the window's thread; the
// window starts again on it (FormMain::discChanged). A disc that opens is
// kept as [cdaudio] Image= (empty for the drive), so it opens next time, and
// heads the recent list; one that does not leaves the disc playing as it
// was, and the notice says why, naming the menu as where it came from.
class DiscMenu : public QObject {
    Q_OBJECT
public:
    // The questions the menu asks; the default opens Qt's file dialog.
    struct Prompts {
        // The image to open; empty when cancelled.
        std::function<QString(QWidget* parent)> openFile;
    };
    // Reads a disc; runs off the window's thread. The default is OpenDiscFor.
    using Reader = std::function<OpenedDisc(const DeviceSettings& settings)>;

    // `current`: the settings of the disc playing now; `drive`: those that
    // ドライブを使う opens (the drive of qorv.ini, or of --drive).
    DiscMenu(FormMain& window, CdAudio& cd, DeviceSettings current, DeviceSettings drive);

    void setPrompts(Prompts prompts) { prompts_ = std::move(prompts); }
    void setReader(Reader reader) { reader_ = std::move(reader); }

    QAction* openAction() const { return open_; }
    QMenu* recentMenu() const { return recent_; }
    QAction* driveAction() const { return drive_; }

    void openFromDialog();
    void openImage(const std::string& path);
    void useDrive();
    // A disc is being read: the open commands wait.
    bool busy() const { return busy_; }

signals:
    // A disc was read and the window is on it, or it was refused.
    void finished(bool opened);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open(DeviceSettings settings);
    void take(const OpenedDisc& opened);
    void remember(const DeviceSettings& settings);
    void fillRecent();
    void setBusy(bool busy);

    FormMain& window_;
    CdAudio& cd_;
    DeviceSettings current_;
    DeviceSettings driveSettings_;
    Prompts prompts_;
    Reader reader_;
    bool busy_ = false;
    QAction* open_ = nullptr;
    QMenu* recent_ = nullptr;
    QAction* drive_ = nullptr;
};

} // namespace qorv
