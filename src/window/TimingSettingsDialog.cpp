/*
 * Shows three timing values in milliseconds as spin boxes and hands the edited values back as a
 * new TimingSettings. The constructor copies the current values into the boxes and keeps no link
 * to the struct it was given. settings() reads the boxes whenever it is called and does not know
 * whether OK or Cancel closed the dialog, so the caller has to look at the dialog's result before
 * using the values. Nothing is saved here.
 */
#include "window/TimingSettingsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qorv {

namespace {

QSpinBox* MsBox(const char* name, int low, int high, int value, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // The range has to be set before the value: a new QSpinBox holds 0 to 99, so setting 500 first
    // would leave 99. A value outside low..high is moved to the nearer end.
    box->setRange(low, high);
    box->setSuffix(QStringLiteral(" ミリ秒"));
    box->setValue(value);
    return box;
}

} // namespace

TimingSettingsDialog::TimingSettingsDialog(const TimingSettings& current, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TimingSettingsDialog"));
    setWindowTitle(QStringLiteral("タイミングの設定"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const int most = TimingSettings::kMaxOffsetMs;
    tapOffset_ = MsBox("TapOffset", -most, most, current.tapOffsetMs, this);
    tapOffset_->setToolTip(QStringLiteral("記録する時刻から引く時間です。押すのが遅れる分 (反応の遅れ) を入れます。"));
    displayOffset_ = MsBox("DisplayOffset", -most, most, current.displayOffsetMs, this);
    displayOffset_->setToolTip(QStringLiteral(
        "歌詞と比べる前に曲の時刻に足す時間です。正の値で歌詞を早く、負の値で遅く表示します。"
        "音が歌詞より遅れて聞こえる出力 (遅れが伝わらない Bluetooth や HDMI) では負の値にします。"));
    jumpStep_ = MsBox("JumpStep", TimingSettings::kMinJumpStepMs, TimingSettings::kMaxJumpStepMs, current.jumpStepMs,
                      this);
    // The step governs the arrows and the wheel only; a typed value need not be a multiple of 500.
    jumpStep_->setSingleStep(500);
    jumpStep_->setToolTip(QStringLiteral("← と → で戻る・進む時間です。"));
    form->addRow(QStringLiteral("タップ補正:"), tapOffset_);
    form->addRow(QStringLiteral("表示補正:"), displayOffset_);
    form->addRow(QStringLiteral("← → の移動:"), jumpStep_);
    layout->addLayout(form);
    auto* note = new QLabel(QStringLiteral("タップ補正は記録する時刻から引き、表示補正は正の値で歌詞を早く、"
                                           "負の値で遅く表示します。設定は qorv.ini の [Config] に保存されます。"),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

TimingSettings TimingSettingsDialog::settings() const
{
    TimingSettings s;
    s.tapOffsetMs = tapOffset_->value();
    s.displayOffsetMs = displayOffset_->value();
    s.jumpStepMs = jumpStep_->value();
    return s;
}

} // namespace qorv
