#pragma once

#include "view/DeviceReport.h"
#include "view/HeardTime.h"
#include "view/SingAlongFrame.h"
#include "view/SingAlongModel.h"
#include "view/SingAlongPainter.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

class QScreen;

namespace qorv {

// The sing-along window (歌詞表示): the lyrics large, for reading from across
// the room, in step with the sound heard.
//
// While the disc plays and something on screen moves (a sweep, a countdown,
// a change due within the next poll), it works out a frame at the display's
// pace (16 ms): it asks the device where it is, carries that forward to the
// moment of the paint (HeardTime), and asks the model what shows then; only
// the big line is repainted while only its sweep moves. Otherwise it asks
// the device ten times a second and paints only when the frame changes, so a
// paused or stopped disc costs next to nothing.
//
// F11 turns full screen on and off, Esc leaves it. Its screen, normal
// geometry and full-screen state go to qorv.ini when it is hidden, and come
// back when it is shown.
class SingAlongWindow : public QWidget {
    Q_OBJECT
public:
    struct Sources {
        std::function<DeviceReport()> device;
        std::function<std::string()> discKey; // the disc's section in the data file
        // The title a track shows (stored, else the disc's own); empty for none.
        std::function<std::string(int track)> trackTitle;
        // Monotonic ns; a steady clock when not set.
        std::function<std::int64_t()> monotonicNs;
    };
    SingAlongWindow(Sources sources, std::string lyricsPath, std::string settingsPath, QWidget* parent = nullptr);

    // Opens the window where it was last (screen, size, full screen).
    void open();
    void toggleFullScreen();
    void leaveFullScreen();
    // Moves the window to `screen`, keeping full screen if it is on.
    void moveToScreen(QScreen* screen);

    const SingAlongFrame& frame() const { return frame_; }
    SingAlongPainter& painter() { return painter_; }
    // Frames worked out at the display's pace right now (else the idle poll).
    bool animating() const { return frameTimer_.isActive(); }
    // Frames painted so far (for measurements).
    std::int64_t paintCount() const { return paintCount_; }
    // Works out the frame for now and schedules the next, as the timers do.
    void tick();

    static constexpr int kFrameMs = 16;
    static constexpr int kIdlePollMs = 100;

signals:
    // The place could not be saved: which file, and why.
    void saveFailed(const QString& fileName, const QString& reason);
    // A frame has been painted (at the monotonic time given, ns).
    void painted(const qorv::SingAlongFrame& frame, std::int64_t atNs);

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::int64_t now() const;
    void enterFullScreen();
    void savePlace();
    QScreen* storedScreen() const;

    Sources sources_;
    std::string settingsPath_;
    HeardTime heard_;
    SingAlongModel model_;
    SingAlongPainter painter_;
    SingAlongFrame frame_;
    bool framed_ = false;
    QRect normalGeometry_;
    std::pair<std::string, std::string> prepared_; // the coming lines last drawn ahead
    QSize preparedSize_;
    int displayOffsetMs_ = 0; // [Config] DisplayOffsetMs
    std::int64_t offsetReadNs_ = 0;
    QTimer frameTimer_;
    QTimer idleTimer_;
    QTimer wakeTimer_;
    std::int64_t paintCount_ = 0;
};

} // namespace qorv
