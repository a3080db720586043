/*
 * Measures how far the user's key presses fall from the stored character times of one track. The
 * constructor picks the track, builds the calibration from its times and starts playback. Each
 * fresh Space press then goes through tap(), which adds the time heard to the calibration and
 * refreshes the result line. The caller reads offsetMs() once the dialog is accepted.
 */
#include "window/TapCalibrationDialog.h"

#include "disc/CdFormat.h"
#include "disc/CdAudio.h"
#include "identity/DiscSections.h"
#include "lyrics/LyricsTimeline.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qorv {

namespace {

constexpr int kMostTracks = 99;
constexpr int kMostLines = 1000;

// The character times of a track, in frames.
std::vector<int> CharacterFrames(const LyricsTimeline& timeline)
{
    std::vector<int> frames;
    // The first line without a start ends the track, and the first character time that does not
    // parse ends a line, so times after such a gap are not collected.
    for (int n = 0; n < kMostLines && !timeline.lineStart(n).empty(); ++n) {
        for (int k = 0;; ++k) {
            const auto at = cd::ParseTrackTime(timeline.charTime(n, k));
            if (!at)
                break;
            frames.push_back(*at);
        }
    }
    return frames;
}

} // namespace

TapCalibrationDialog::TapCalibrationDialog(CdAudio& cd, std::string discKey, std::string lyricsPath,
                                           std::function<void(int track)> playTrack, QWidget* parent)
    : QDialog(parent)
    , cd_(cd)
{
    setObjectName(QStringLiteral("TapCalibrationDialog"));
    setWindowTitle(QStringLiteral("タイミング調整"));
    LyricsTimeline timeline(std::move(lyricsPath));
    // The track heard when it has character times, else the first that has.
    const int heard = cd.GetNowTrack();
    std::vector<int> frames;
    // Pass 0 tries the track heard, and later passes skip it: with track 5 heard the order is 5,
    // 1, 2, 3, 4, 6 and so on up to 99. The loop stops as soon as track_ is set, so `frames` still
    // holds that track's times when it is moved into the calibration below.
    for (int i = 0; i <= kMostTracks && track_ == 0; ++i) {
        const int candidate = i == 0 ? heard : i;
        if (candidate <= 0 || (i > 0 && candidate == heard))
            continue;
        timeline.setSection(TrackSectionOf(discKey, candidate));
        frames = CharacterFrames(timeline);
        // Fewer than three character times do not qualify a track.
        if (frames.size() >= 3)
            track_ = candidate;
    }

    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    result_ = new QLabel(this);
    result_->setObjectName(QStringLiteral("CalibrationResult"));
    layout->addWidget(result_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    use_ = buttons->addButton(QStringLiteral("この値をタップ補正にする"), QDialogButtonBox::AcceptRole);
    use_->setEnabled(false);
    use_->setAutoDefault(false);
    // A focused push button would take Space as its own click, so neither button accepts focus and
    // the taps reach keyPressEvent.
    use_->setFocusPolicy(Qt::NoFocus);
    buttons->button(QDialogButtonBox::Cancel)->setFocusPolicy(Qt::NoFocus);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    if (track_ == 0) {
        intro->setText(QStringLiteral("文字の時刻が記録された曲がありません。先に一曲の文字の時刻を記録してください。"));
        return;
    }
    intro->setText(QStringLiteral("%1 曲目を始めから再生します。赤くなる文字を聞きながら、"
                                  "文字ごとに Space を押してください。押した時刻と記録された時刻の差から"
                                  "タップ補正を求めます。")
                       .arg(track_));
    // Must exist before showResult(), which dereferences it, and before playback starts, since
    // tap() ignores presses without it.
    calibration_ = std::make_unique<TapCalibration>(std::move(frames));
    showResult();
    if (playTrack)
        playTrack(track_);
}

TapCalibrationDialog::~TapCalibrationDialog() = default;

int TapCalibrationDialog::offsetMs() const
{
    // Gives 0 both when no timed track was found and when there is no median yet.
    return calibration_ ? calibration_->medianMs().value_or(0) : 0;
}

void TapCalibrationDialog::tap()
{
    // A press while another track is heard, for example after playback has run on into the next
    // one, has no stored times here to compare with.
    if (!calibration_ || cd_.GetNowTrack() != track_)
        return;
    // A time that does not parse adds no tap.
    if (const auto at = cd::ParseTrackTime(cd_.GetNowTime()))
        calibration_->addTap(*at);
    showResult();
}

void TapCalibrationDialog::showResult()
{
    const auto median = calibration_->medianMs();
    if (!median) {
        result_->setText(QStringLiteral("タップ: 0 回"));
        return;
    }
    result_->setText(QStringLiteral("タップ: %1 回　差の中央値: %2 ミリ秒　ばらつき: ±%3 ミリ秒")
                         .arg(calibration_->taps())
                         .arg(*median)
                         .arg(calibration_->spreadMs().value_or(0)));
    // The median shows from the first tap, but it can be adopted only from the third.
    use_->setEnabled(calibration_->taps() >= 3);
}

void TapCalibrationDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        // The guard tells a new press from the repeats of a held key, so holding Space counts as
        // one tap. Either way Space stops here and is not passed to QDialog.
        if (held_.press(event->key(), event->isAutoRepeat(), event->timestamp()))
            tap();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TapCalibrationDialog::keyReleaseEvent(QKeyEvent* event)
{
    // Ends the hold recorded by press(), so the guard sees both sides of each Space stroke.
    if (event->key() == Qt::Key_Space)
        held_.release(event->key(), event->isAutoRepeat(), event->timestamp());
    QDialog::keyReleaseEvent(event);
}

} // namespace qorv
