/*
 * Turns a file dialog choice, a recent item, a dropped file or the drive command into device
 * settings, has them read on a worker thread and then puts the disc into the device. The image
 * routes meet in openImage, which like useDrive hands a changed copy of current_ to open. When the
 * worker ends, take runs on the window's thread and either shows why the disc was refused or
 * changes the disc, tells the window and stores the choice. busy_ is true from open until take, so
 * reads do not overlap. current_ moves on only after a disc change, so after a refusal the next
 * attempt again starts from the settings of the disc still playing.
 */
#include "window/DiscMenu.h"

#include "app/DeviceChoice.h"
#include "app/RecentDiscs.h"
#include "disc/CdAudio.h"
#include "profile/Profile.h"
#include "window/DiscProblemNotice.h"
#include "window/FormMain.h"
#include "window/KeyMap.h"
#include "window/SaveFailureReason.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QThread>
#include <QUrl>

#include <filesystem>
#include <memory>

namespace qorv {

namespace {

// The original ディスク menu's objectName.
constexpr const char* kDiscMenuName = "m03";

// Finds the menu by object name, which stays the same when its title is reworded. If no menu of
// the bar has that name, a new one is added at the end, so the caller gets a menu either way.
QMenu* DiscMenuOf(FormMain& window)
{
    for (QAction* action : window.menuBar()->actions())
        if (action->menu() != nullptr && action->menu()->objectName() == QLatin1String(kDiscMenuName))
            return action->menu();
    return window.menuBar()->addMenu(QStringLiteral("ディスク(&D)"));
}

QString DefaultOpenFile(QWidget* parent, const QString& folder)
{
    return QFileDialog::getOpenFileName(
        parent, QStringLiteral("ディスクイメージを開く"), folder,
        QStringLiteral("ディスクイメージ (*.cue *.toc *.nrg *.bin *.img *.wav *.flac *.ogg *.mp3 *.aif *.aiff);;"
                       "すべてのファイル (*)"));
}

// The first local file of a drag, or empty.
QString DroppedFile(const QMimeData* data)
{
    if (data == nullptr)
        return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

// Gives the name in the bytes the file system uses, the form in which openImage passes it to
// std::filesystem.
std::string PathOf(const QString& file)
{
    return QFile::encodeName(file).toStdString();
}

// A menu item's text shows '&' as itself.
QString MenuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

DiscMenu::DiscMenu(FormMain& window, CdAudio& cd, DeviceSettings current, DeviceSettings drive)
    : QObject(&window)
    , window_(window)
    , cd_(cd)
    , current_(std::move(current))
    , driveSettings_(std::move(drive))
    , reader_(OpenDiscFor)
{
    setObjectName(QStringLiteral("DiscMenu"));
    // current_ is read when the dialog opens, not here, so the dialog starts in the folder of the
    // image opened last. Without an image the folder is left empty.
    prompts_.openFile = [this](QWidget* parent) {
        const QString folder = current_.image.empty()
            ? QString()
            : QString::fromStdString(std::filesystem::path(current_.image).parent_path().string());
        return DefaultOpenFile(parent, folder);
    };

    QMenu* menu = DiscMenuOf(window);
    menu->addSeparator();
    const KeyBinding& key = KeyFor(KeyAction::OpenDisc);
    open_ = menu->addAction(QStringLiteral("ディスクイメージを開く(&O)..."), this, &DiscMenu::openFromDialog);
    open_->setObjectName(QString::fromLatin1(key.name));
    open_->setShortcuts(key.keys);
    open_->setShortcutContext(Qt::WindowShortcut);
    open_->setToolTip(key.description);
    window.addAction(open_); // its key works while the menu is closed
    recent_ = menu->addMenu(QStringLiteral("最近使ったディスク(&R)"));
    recent_->setObjectName(QStringLiteral("RecentDiscs"));
    connect(recent_, &QMenu::aboutToShow, this, &DiscMenu::fillRecent);
    // Gives the submenu its entries before it is first opened; from then on aboutToShow rereads
    // the list each time.
    fillRecent();
    drive_ = menu->addAction(QStringLiteral("ドライブを使う(&U)"), this, &DiscMenu::useDrive);
    drive_->setObjectName(QStringLiteral("UseDriveAction"));
    drive_->setToolTip(QStringLiteral("ディスクイメージをやめて CD ドライブのディスクを再生します"));

    window.setAcceptDrops(true);
    // Drags and drops arrive as events of the window, so eventFilter handles them here without
    // FormMain knowing of them.
    window.installEventFilter(this);
}

void DiscMenu::openFromDialog()
{
    if (busy_)
        return;
    const QString file = prompts_.openFile(&window_);
    if (!file.isEmpty())
        openImage(PathOf(file));
}

void DiscMenu::openImage(const std::string& path)
{
    // The copy keeps the other settings of the playing disc. The path is made absolute because it
    // is stored for the next start, which may have another working directory: "cd/../a.cue" opened
    // in /music becomes "/music/a.cue".
    DeviceSettings settings = current_;
    settings.image = std::filesystem::absolute(path).lexically_normal().string();
    open(std::move(settings));
}

void DiscMenu::useDrive()
{
    // An empty image is what selects the drive, so the image must be cleared as well as the drive
    // set; the drive comes from the settings given at construction.
    DeviceSettings settings = current_;
    settings.image.clear();
    settings.drive = driveSettings_.drive;
    open(std::move(settings));
}

void DiscMenu::open(DeviceSettings settings)
{
    if (busy_)
        return;
    setBusy(true);
    // The worker owns what it uses: the settings, the reader and the result.
    auto result = std::make_shared<OpenedDisc>();
    // The reader is copied into the thread, so a setReader call during a read affects only the
    // next one.
    QThread* worker = QThread::create([result, settings = std::move(settings), reader = reader_] {
        *result = reader(settings);
    });
    // With this as the context, take is queued to the window's thread, and it is dropped if the
    // menu is destroyed first. The shared result outlives the worker's function, and it is read
    // only after the worker has finished writing it.
    connect(worker, &QThread::finished, this, [this, result] { take(*result); });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void DiscMenu::take(const OpenedDisc& opened)
{
    // Cleared before finished is emitted, so that a slot of that signal can open the next disc at
    // once.
    setBusy(false);
    if (!opened.disc) {
        ShowDiscProblem(window_, opened.problem, DiscOrigin::Menu);
        emit finished(false);
        return;
    }
    DiscChanger* changer = cd_.discChanger();
    if (changer == nullptr) {
        window_.showNotice(QStringLiteral("この装置ではディスクを替えられません。"));
        emit finished(false);
        return;
    }
    // The device gets the disc before the window is told, since discChanged starts the window
    // again on what the device now holds. The settings used from here on are those the reader
    // returned, not those requested.
    changer->changeDisc(opened.disc, DiscOpenerFor(opened.settings));
    current_ = opened.settings;
    HideDiscProblem(window_);
    window_.discChanged(opened.text);
    remember(opened.settings);
    emit finished(true);
}

void DiscMenu::remember(const DeviceSettings& settings)
{
    // A path that would not come back whole from the settings file is not written at all: the disc
    // plays, but Image= and the recent list keep their former values.
    const std::string file = window_.settingsPath();
    if (!settings.image.empty() && !StoresWhole(settings.image, file)) {
        window_.showNotice(QStringLiteral("%1 を開きましたが、このパスは %2 に書けない文字を含むか長すぎるため、"
                                          "次の起動では開きません。")
                               .arg(QString::fromStdString(settings.image), QString::fromStdString(file)));
        return;
    }
    // Image= empty: the drive of Drive=.
    if (!window_.writeSettings(kDeviceSection, kImageKey, settings.image) || settings.image.empty())
        return;
    // writeSettings reports its own failure, but SaveRecentDiscs only returns false, so the notice
    // is raised here. The drive does not reach this line, because an empty image has already
    // returned.
    if (!SaveRecentDiscs(WithRecentDisc(ReadRecentDiscs(file), settings.image), file))
        window_.reportSaveFailure(QStringLiteral("qorv.ini"),
                                  SaveFailureReason(LastWriteIniErrorNumber(), QString::fromStdString(LastWriteIniError())));
    fillRecent();
}

void DiscMenu::fillRecent()
{
    recent_->clear();
    const std::vector<std::string> list = ReadRecentDiscs(window_.settingsPath());
    int number = 0;
    for (const std::string& path : list) {
        ++number;
        const QString shown = QString::fromStdString(path);
        // The number is filled in before the path, so a "%1" within a file name is not taken for a
        // place marker. The '&' before the number makes its first digit the access key.
        QAction* item = recent_->addAction(QStringLiteral("&%1 %2").arg(number).arg(MenuText(shown)));
        item->setObjectName(QStringLiteral("RecentDisc_%1").arg(number));
        item->setEnabled(!busy_);
        connect(item, &QAction::triggered, this, [this, path] { openImage(path); });
    }
    if (list.empty())
        recent_->addAction(QStringLiteral("(なし)"))->setEnabled(false);
}

void DiscMenu::setBusy(bool busy)
{
    busy_ = busy;
    open_->setEnabled(!busy);
    drive_->setEnabled(!busy);
    // The 「(なし)」 entry has no object name; skipping it keeps it disabled when a read ends.
    for (QAction* item : recent_->actions())
        if (!item->objectName().isEmpty())
            item->setEnabled(!busy);
}

bool DiscMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &window_)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        // Drag enter and drag move events both derive from QDropEvent, so this one cast reaches
        // the MIME data of either.
        auto* drag = static_cast<QDropEvent*>(event);
        if (!busy_ && !DroppedFile(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString file = DroppedFile(drop->mimeData());
        // Checked again at the drop, because a read may have started since the drag was accepted.
        if (!busy_ && !file.isEmpty()) {
            drop->acceptProposedAction();
            openImage(PathOf(file));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qorv
