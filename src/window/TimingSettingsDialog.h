#pragma once

#include "lyrics/TimingSettings.h"

#include <QDialog>

class QSpinBox;

namespace qorv {

// 編集 → タイミングの設定: the tap offset, the display offset and the jump step.
class TimingSettingsDialog : public QDialog {
    Q_OBJECT
public:
    TimingSettingsDialog(const TimingSettings& current, QWidget* parent);
    TimingSettings settings() const;

    QSpinBox* tapOffset() const { return tapOffset_; }
    QSpinBox* displayOffset() const { return displayOffset_; }
    QSpinBox* jumpStep() const { return jumpStep_; }

private:
    QSpinBox* tapOffset_ = nullptr;
    QSpinBox* displayOffset_ = nullptr;
    QSpinBox* jumpStep_ = nullptr;
};

} // namespace qorv
