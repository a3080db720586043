#pragma once

#include "lyrics/TapCalibration.h"
#include "window/HeldKeyGuard.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QPushButton;

namespace qorv {

class CdAudio;

// 編集 → タイミング調整: plays a timed track (the one heard if it has
// character times, else the first that has) and takes a Space tap on each
// character; shows the median and the spread of tap minus stored time, and
// offers the median as the tap offset.
class TapCalibrationDialog : public QDialog {
    Q_OBJECT
public:
    TapCalibrationDialog(CdAudio& cd, std::string discKey, std::string lyricsPath,
                         std::function<void(int track)> playTrack, QWidget* parent);
    ~TapCalibrationDialog() override;

    int track() const { return track_; } // 0: no timed track
    int offsetMs() const;
    void tap(); // a Space press, at the time heard now
    QLabel* result() const { return result_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void showResult();

    CdAudio& cd_;
    int track_ = 0;
    std::unique_ptr<TapCalibration> calibration_;
    HeldKeys held_;
    QLabel* result_ = nullptr;
    QPushButton* use_ = nullptr;
};

} // namespace qorv
