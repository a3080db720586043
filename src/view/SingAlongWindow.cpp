#include "view/SingAlongWindow.h"

#include "lyrics/TimingSettings.h"
#include "profile/Profile.h"
#include "profile/ProgramDirectory.h"
#include "window/KeyMap.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPointer>
#include <QThreadPool>
#include <QPainter>
#include <QScreen>
#include <QShortcut>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace qorv {

SingAlongWindow::SingAlongWindow(Sources sources, std::string lyricsPath, std::string settingsPath, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , sources_(std::move(sources))
    , settingsPath_(std::move(settingsPath))
    , model_(std::move(lyricsPath))
    , painter_(ReadSingAlongLook(settingsPath_))
{
    setObjectName(QStringLiteral("SingAlongView"));
    setWindowTitle(QStringLiteral("歌詞表示"));
    // Every pixel is painted: no background fill before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    model_.setSweep(painter_.look().sweep);
    model_.setTitleOf(sources_.trackTitle);

    frameTimer_.setTimerType(Qt::PreciseTimer);
    frameTimer_.setInterval(kFrameMs);
    idleTimer_.setInterval(kIdlePollMs);
    wakeTimer_.setSingleShot(true);
    wakeTimer_.setTimerType(Qt::PreciseTimer);
    for (QTimer* timer : {&frameTimer_, &idleTimer_, &wakeTimer_})
        connect(timer, &QTimer::timeout, this, &SingAlongWindow::tick);

    const auto key = [this](KeyAction action, void (SingAlongWindow::*slot)()) {
        const KeyBinding& binding = KeyFor(action);
        auto* shortcut = new QShortcut(this);
        shortcut->setObjectName(QString::fromLatin1(binding.name));
        shortcut->setKeys(binding.keys);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    key(KeyAction::ViewFullScreen, &SingAlongWindow::toggleFullScreen);
    key(KeyAction::ViewLeaveFullScreen, &SingAlongWindow::leaveFullScreen);
}

std::int64_t SingAlongWindow::now() const
{
    if (sources_.monotonicNs)
        return sources_.monotonicNs();
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

QScreen* SingAlongWindow::storedScreen() const
{
    const SingAlongPlace place = ReadSingAlongPlace(settingsPath_);
    for (QScreen* screen : QGuiApplication::screens()) {
        if (!place.screen.isEmpty() && screen->name() == place.screen)
            return screen;
    }
    if (parentWidget() != nullptr && parentWidget()->screen() != nullptr)
        return parentWidget()->screen();
    return QGuiApplication::primaryScreen();
}

void SingAlongWindow::open()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    const SingAlongPlace place = ReadSingAlongPlace(settingsPath_);
    QScreen* screen = storedScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QRect geometry = place.geometry;
    if (geometry.isNull() || !available.intersects(geometry)) {
        geometry = QRect(0, 0, available.width() * 3 / 5, available.height() * 3 / 5);
        geometry.moveCenter(available.center());
    }
    normalGeometry_ = geometry;
    setGeometry(geometry);
    if (place.fullScreen)
        enterFullScreen();
    else
        showNormal();
    raise();
    activateWindow();
}

void SingAlongWindow::enterFullScreen()
{
    // The screen's whole area as well as the full-screen state: a window
    // manager covers the screen for the state, and where none runs (a bare X
    // server, a kiosk) the geometry does it.
    if (QScreen* on = screen())
        setGeometry(on->geometry());
    showFullScreen();
}

void SingAlongWindow::toggleFullScreen()
{
    if (isFullScreen()) {
        leaveFullScreen();
        return;
    }
    if (isVisible())
        normalGeometry_ = geometry();
    enterFullScreen();
    savePlace();
}

void SingAlongWindow::leaveFullScreen()
{
    if (!isFullScreen())
        return;
    showNormal();
    if (!normalGeometry_.isNull())
        setGeometry(normalGeometry_);
    savePlace();
}

void SingAlongWindow::moveToScreen(QScreen* target)
{
    if (target == nullptr)
        return;
    const bool full = isFullScreen();
    if (full)
        showNormal();
    QRect geometry = normalGeometry_.isNull() ? this->geometry() : normalGeometry_;
    const QRect available = target->availableGeometry();
    geometry.setSize(geometry.size().boundedTo(available.size()));
    geometry.moveCenter(available.center());
    normalGeometry_ = geometry;
    setGeometry(geometry);
    if (full)
        enterFullScreen();
    savePlace();
}

void SingAlongWindow::savePlace()
{
    SingAlongPlace place;
    place.screen = screen() != nullptr ? screen()->name() : QString();
    place.geometry = isFullScreen() || normalGeometry_.isNull() ? normalGeometry_ : geometry();
    if (!isFullScreen())
        normalGeometry_ = geometry();
    place.fullScreen = isFullScreen();
    if (!WriteSingAlongPlace(place, settingsPath_))
        emit saveFailed(QString::fromLatin1(kSettingsFileName.data(), static_cast<qsizetype>(kSettingsFileName.size())), QString::fromStdString(LastWriteIniError()));
}

void SingAlongWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    idleTimer_.start();
    tick();
}

void SingAlongWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    frameTimer_.stop();
    idleTimer_.stop();
    wakeTimer_.stop();
    // A hide on the way into or out of full screen is no closing.
    if (!event->spontaneous())
        savePlace();
}

void SingAlongWindow::tick()
{
    const std::int64_t at = now();
    const DeviceReport report = sources_.device ? sources_.device() : DeviceReport{};
    if (report.valid)
        heard_.report(report.track, report.trackSectors, report.playing, at, report.speed);
    const HeardTime::Estimate heard = heard_.estimate(at);

    SingAlongFrame frame;
    double ahead = std::numeric_limits<double>::infinity();
    double stepAhead = ahead;
    if (!report.valid) {
        frame.message = "ディスクが入っていません";
    } else if (heard.known) {
        model_.setDiscKey(sources_.discKey ? sources_.discKey() : std::string());
        // The display offset of the timing settings moves the lyrics as it
        // moves the main window's (an output whose delay goes unreported);
        // read again once a second, so a change in the dialog shows soon.
        if (at - offsetReadNs_ > 1'000'000'000 || offsetReadNs_ == 0) {
            displayOffsetMs_ = TimingSettings::Load(settingsPath_).displayOffsetMs;
            offsetReadNs_ = at;
        }
        const double lyricsMs = std::max(0.0, heard.trackMs + displayOffsetMs_);
        frame = model_.frameAt(heard.track, lyricsMs);
        if (heard.playing) {
            ahead = model_.changesAtMs() - lyricsMs;
            stepAhead = model_.nextStepMs() - lyricsMs;
        }
    }
    if (!framed_ || !(frame == frame_)) {
        const bool sweepOnly = framed_ && frame.line == frame_.line && frame.nextLine == frame_.nextLine
            && frame.countdownDots == frame_.countdownDots && frame.showBreak == frame_.showBreak
            && frame.title == frame_.title;
        frame_ = frame;
        framed_ = true;
        if (sweepOnly)
            update(painter_.bigLineRect(size(), frame_));
        else
            update();
    }

    if (!isVisible())
        return;
    // The coming lines are drawn on a worker thread, well before they show:
    // drawing a line takes longer than a frame at full screen.
    const std::pair<std::string, std::string> coming{model_.comingLine(), model_.lineAfterComing()};
    if (coming != prepared_ || size() != preparedSize_) {
        prepared_ = coming;
        preparedSize_ = size();
        QPointer<SingAlongWindow> self(this);
        QThreadPool::globalInstance()->start([self, look = painter_.look(), size = size(),
                                              big = QString::fromStdString(coming.first),
                                              next = QString::fromStdString(coming.second)] {
            std::shared_ptr<SingAlongPainter::Ahead> ahead = SingAlongPainter::drawAhead(look, size, big, next);
            QMetaObject::invokeMethod(qApp, [self, ahead] {
                if (self)
                    self->painter_.adopt(ahead);
            }, Qt::QueuedConnection);
        });
    }
    // Frames at the display's pace while something moves or is about to
    // (before the next idle poll would see it); else the idle poll only.
    if (ahead < kIdlePollMs + kFrameMs) {
        idleTimer_.stop();
        if (!frameTimer_.isActive())
            frameTimer_.start();
        // A step (a character turning, a line coming) due before the next
        // frame gets a frame of its own at its time, so it is not up to a
        // whole frame late.
        if (stepAhead > 0 && stepAhead < kFrameMs)
            wakeTimer_.start(static_cast<int>(std::ceil(stepAhead)));
    } else {
        frameTimer_.stop();
        if (!idleTimer_.isActive())
            idleTimer_.start();
    }
}

void SingAlongWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter_.paint(painter, size(), frame_);
    ++paintCount_;
    emit painted(frame_, now());
}

} // namespace qorv
