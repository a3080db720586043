// The timing recorder: the page switch (a line's start) and the character
// advance, undo and redo, the jumps in the track, the nudge of the last time,
// and the keys, menus and settings that reach them.
//
// Which key a press writes is decided by TimingSession (GUI-free); each press
// is saved as one atomic edit and kept in TimingUndo with the edit that takes
// it back. The lyrics clock (LyricsClock.cpp) and the recorder share one
// LyricsTimeline: a press or a jump places it, and while a line is being
// timed its characters show as pressed.

#include "window/FormMain.h"

#include "disc/CdFormat.h"
#include "disc/CdAudio.h"
#include "profile/Profile.h"
#include "window/CodePoints.h"
#include "window/HeldKeyGuard.h"
#include "window/KeyHelpDialog.h"
#include "window/KeyMap.h"
#include "window/TapCalibrationDialog.h"
#include "window/TimingSettingsDialog.h"
#include "window/TopMenus.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace qorv {

namespace {

// R starts the line again this long before its start.
constexpr int kReplayLeadFrames = 75;

QString ShownKeys(KeyAction action)
{
    return KeyFor(action).shown;
}

QString KeyTip(KeyAction action)
{
    const KeyBinding& binding = KeyFor(action);
    return binding.description + QStringLiteral(" (キー: ") + binding.shown + QStringLiteral(")");
}

// Where the clock stands, as a place for the recorder to stand at.
LyricsPlace ClockPlace(const LyricsTimeline& timeline)
{
    LyricsPlace place;
    place.line = timeline.shownLine();
    place.charsDue = timeline.charNo().value();
    return place;
}

} // namespace

// ---- Presses ----

bool FormMain::recorderReady(int track)
{
    if (lastTrackIndex_ < 0 || track <= 0) {
        showNotice(QStringLiteral("記録するにはディスクを再生してください。ディスクがありません。"));
        return false;
    }
    if (commandPlay_->isEnabled()) {
        showNotice(QStringLiteral("記録するにはディスクを再生してください。一時停止中や停止中は記録しません。"));
        return false;
    }
    recorderFollowTrack(track);
    return true;
}

bool FormMain::savePress(const TimingEdit& edit, const TimingState& before)
{
    TimingStep step{edit, InverseOf(edit, lyricsPath()), before, session_.state()};
    ClaimDiscSections(sections_, lyricsPath());
    if (!SaveTimingEdit(edit, lyricsPath())) {
        // Nothing was saved: the recorder stays where it was, and the same
        // press can be made again.
        session_.restore(before, edit.section);
        reportSaveFailure(QStringLiteral("qorv.qlt"), QString::fromStdString(LastWriteIniError()));
        return false;
    }
    undo_.push(std::move(step));
    return true;
}

void FormMain::saveLineEnd(const TimingEdit& edit)
{
    if (edit.empty())
        return;
    const TimingEdit inverse = InverseOf(edit, lyricsPath());
    if (!SaveTimingEdit(edit, lyricsPath())) {
        reportSaveFailure(QStringLiteral("qorv.qlt"), QString::fromStdString(LastWriteIniError()));
        return;
    }
    // The line's end belongs to its last press: undoing that press brings
    // the removed times back as well.
    TimingStep* last = undo_.last();
    if (last != nullptr && last->forward.section == edit.section)
        Amend(*last, edit, inverse);
    else
        undo_.push(TimingStep{edit, inverse, session_.state(), session_.state()});
}

void FormMain::commandPageKirikaeClick()
{
    // The line starts at the time heard at the press, as a character does:
    // the last tick's time in LabelNowTime is up to a tick older.
    const int track = cd_.GetNowTrack();
    const std::string now = cd_.GetNowTime();
    if (!recorderReady(track))
        return;
    const std::string time = ShiftTime(now, -timingSettings_.tapOffsetMs);

    const TimingState before = session_.state();
    const TimingEdit edit = session_.pressLineStart(time);
    if (!savePress(edit, before))
        return;
    labelKashiBlue_->setText(QString::fromStdString(session_.lineText(session_.state().line)));
    showRecorderLine();
}

void FormMain::commandMojiOkuriClick()
{
    const int track = cd_.GetNowTrack();
    const std::string now = cd_.GetNowTime();
    if (!recorderReady(track))
        return;
    const TimingState before = session_.state();
    TimingEdit edit;
    switch (session_.pressCharacter(ShiftTime(now, -timingSettings_.tapOffsetMs), edit)) {
    case TimingSession::CharResult::NoLine:
        showNotice(QStringLiteral("文字の時刻は行の始まりの後に記録します。先に Enter (ページ切り替え) で行を始めてください。"));
        return;
    case TimingSession::CharResult::LineDone:
        showNotice(QStringLiteral("この行の文字はすべて記録しました。次の行は Enter (ページ切り替え) で始めます。"));
        return;
    case TimingSession::CharResult::Recorded:
        break;
    }
    if (!savePress(edit, before))
        return;
    const TimingState& state = session_.state();
    labelKashiBlue_->setText(
        LeftCharacters(QString::fromStdString(session_.lineText(state.line)), state.nextChar));
    showRecorderLine();
}

// The line being timed, on screen as the clock would show it, its characters as pressed.
void FormMain::showRecorderLine()
{
    const TimingState& state = session_.state();
    timeline_.setSection(session_.section());
    timeline_.moveTo(state.line, state.nextChar);
    showClock();
}

// ---- The clock's side ----

std::string FormMain::displayTime(const std::string& now) const
{
    return ShiftTime(now, timingSettings_.displayOffsetMs);
}

void FormMain::recorderFollowTrack(int track)
{
    if (track <= 0)
        return;
    if (session_.state().track != track) {
        // The track heard has changed: the line timed in the last one ends
        // there, and this one numbers its lines from 0.
        saveLineEnd(session_.finishLine());
        session_.standAt(track, trackSection(track), ClockPlace(timeline_));
        return;
    }
    // A track start puts the clock back before line 0; the line being timed stays.
    if (session_.state().ownsLine() && timeline_.shownLine() != session_.state().line)
        showRecorderLine();
}

bool FormMain::recorderHoldsLine(int track) const
{
    const TimingState& state = session_.state();
    return state.track == track && state.ownsLine() && state.startedByEnter && timeline_.shownLine() == state.line;
}

bool FormMain::recorderHoldsCharacters(int track) const
{
    const TimingState& state = session_.state();
    return state.track == track && state.ownsLine() && timeline_.shownLine() == state.line;
}

void FormMain::recorderFollowsClock(int track)
{
    if (session_.state().track != track)
        return;
    saveLineEnd(session_.followClock(timeline_.shownLine()));
}

// ---- Undo, redo, nudge ----

void FormMain::undoPress()
{
    const TimingStep* step = undo_.undo();
    if (step == nullptr) {
        showNotice(QStringLiteral("取り消す記録はありません。"));
        return;
    }
    if (!SaveTimingEdit(step->backward, lyricsPath())) {
        undo_.redo(); // nothing was changed: the step stays done
        reportSaveFailure(QStringLiteral("qorv.qlt"), QString::fromStdString(LastWriteIniError()));
        return;
    }
    labelKashiBlue_->setText(QString());
    recorderTakes(step->before, step->backward.section);
}

// After an undo or a redo: the recorder stands as it stood then, when that
// was in the track heard now; else where the lyrics of this track stand.
void FormMain::recorderTakes(const TimingState& state, const std::string& section)
{
    const int heard = cd_.GetNowTrack();
    if (state.track == heard) {
        session_.restore(state, section);
        showRecorderLine();
    } else {
        session_.standAt(heard, trackSection(heard), ClockPlace(timeline_));
    }
}

void FormMain::redoPress()
{
    const TimingStep* step = undo_.redo();
    if (step == nullptr) {
        showNotice(QStringLiteral("やり直す記録はありません。"));
        return;
    }
    if (!SaveTimingEdit(step->forward, lyricsPath())) {
        undo_.undo();
        reportSaveFailure(QStringLiteral("qorv.qlt"), QString::fromStdString(LastWriteIniError()));
        return;
    }
    recorderTakes(step->after, step->forward.section);
}

void FormMain::nudge(int frames)
{
    // The last recorded time: the one the latest press not undone wrote,
    // wherever the disc has moved since.
    TimingStep* last = undo_.last();
    const std::string key = last != nullptr ? last->after.lastKey : std::string();
    const std::string section = last != nullptr ? last->forward.section : std::string();
    const std::optional<std::string> value = key.empty() ? std::nullopt : ReadKeyIfPresent(section, key, lyricsPath());
    const auto at = value ? StoredTimeFrames(*value) : std::nullopt;
    if (!at) {
        showNotice(QStringLiteral("動かす時刻がありません。先に Enter か Space で記録してください。"));
        return;
    }
    const std::string moved = cd::FormatTrackTime(*at + frames);
    const TimingEdit edit{section, {{key, moved}}};
    const TimingEdit inverse = InverseOf(edit, lyricsPath());
    if (!SaveTimingEdit(edit, lyricsPath())) {
        reportSaveFailure(QStringLiteral("qorv.qlt"), QString::fromStdString(LastWriteIniError()));
        return;
    }
    // The nudge belongs to the press that wrote the time: undone and made
    // again with it.
    Amend(*last, edit, inverse);
    labelKashiBlue_->setText(QString::fromStdString(key + " = " + moved));
    if (section != timeline_.section())
        return;
    if (session_.state().ownsLine()) {
        showRecorderLine();
    } else {
        timeline_.placeAt(displayTime(labelNowTime_->text().toStdString()));
        showClock();
    }
}

// ---- Jumps ----

void FormMain::jumpTo(int track, int frames)
{
    if (lastTrackIndex_ < 0 || track <= 0) {
        showNotice(QStringLiteral("移動するディスクがありません。"));
        return;
    }
    if (frames < 0)
        frames = 0;
    const std::string time = cd::FormatTrackTime(frames);
    char number[16];
    std::snprintf(number, sizeof number, "%02d:", track);
    const bool playing = !commandPlay_->isEnabled();
    std::string answer;
    const std::uint32_t error = cd_.SendMciString("play cdaudio from " + std::string(number) + time, answer);
    if (error == mci_error::kParameterOutOfRange) {
        showNotice(QStringLiteral("その位置には移動できません (ディスクの終わりを越えています)。"));
        return;
    }
    if (error != 0) {
        showNotice(QStringLiteral("その位置に移動できませんでした (CD 装置のエラー %1)。").arg(error));
        return;
    }
    if (!playing)
        cd_.StopCD(); // paused stays paused, at the new place
    playbackStarted();

    // The place as the device has it: a step past a track's end lands in the
    // next track, which the window then titles as at a track start.
    int heardTrack = cd_.GetNowTrack();
    std::string heardTime = cd_.GetNowTime();
    if (heardTrack <= 0 || !cd::ParseTrackTime(heardTime)) {
        heardTrack = track;
        heardTime = time;
    }
    if (heardTrack != track)
        KyokuChange();

    // The clock and the recorder stand where the lyrics stand at the new
    // place. A jump ends no line: the old times of the line left stay.
    labelNowTime_->setText(QString::fromStdString(heardTime));
    timeline_.setSection(trackSection(heardTrack));
    timeline_.placeAt(displayTime(heardTime));
    session_.standAt(heardTrack, trackSection(heardTrack), ClockPlace(timeline_));
    showClock();
    showTimedLine();
}

void FormMain::showTimedLine()
{
    const TimingState& state = session_.state();
    const QString text = state.line < 0 ? QString() : QString::fromStdString(session_.lineText(state.line));
    labelKashiBlue_->setText(state.nextChar > 0 ? LeftCharacters(text, state.nextChar) : text);
}

void FormMain::useDiscSections(const DiscSections& sections)
{
    sections_ = sections;
    text3_->clear();
    for (QLineEdit* box : text2_)
        box->clear();
    loadTitles();
    // The clock and the recorder stand where the new sections' lyrics stand.
    const int track = cd_.GetNowTrack();
    timeline_.setSection(trackSection(track));
    timeline_.placeAt(displayTime(cd_.GetNowTime()));
    session_.standAt(track, trackSection(track), ClockPlace(timeline_));
    showClock();
}

void FormMain::jumpBy(int milliseconds)
{
    const std::string now = cd_.GetNowTime();
    const auto frames = cd::ParseTrackTime(now);
    const int track = cd_.GetNowTrack();
    if (!frames) {
        jumpTo(track, 0);
        return;
    }
    const double shift = static_cast<double>(milliseconds) * 75.0 / 1000.0;
    jumpTo(track, *frames + static_cast<int>(std::lround(shift)));
}

void FormMain::replayLine()
{
    const int track = cd_.GetNowTrack();
    const TimingState& state = session_.state();
    const int line = state.track == track && state.line >= 0 ? state.line : timeline_.shownLine();
    const auto start = line >= 0 ? cd::ParseTrackTime(timeline_.lineStart(line)) : std::nullopt;
    jumpTo(track, start ? *start - kReplayLeadFrames : 0);
}

void FormMain::jumpToTrackStart()
{
    jumpTo(cd_.GetNowTrack(), 0);
}

// ---- Settings ----

void FormMain::setTimingSettings(const TimingSettings& settings)
{
    timingSettings_ = settings;
    if (!settings.save(settingsPath()))
        reportSaveFailure(QStringLiteral("qorv.ini"), QString::fromStdString(LastWriteIniError()));
}

// ---- Keys and menus ----

bool FormMain::typing() const
{
    return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr;
}

void FormMain::setUpRecorderKeys()
{
    timingSettings_ = TimingSettings::Load(settingsPath());
    // The keys that act once however long they are held: the two recorder
    // presses, and R and Home (a held R would go back line after line).
    // The arrows and the nudges repeat while held.
    const auto keyCodes = [](KeyAction action) {
        std::set<int> codes;
        for (const QKeySequence& sequence : KeyFor(action).keys)
            codes.insert(sequence[0].key());
        return codes;
    };
    std::set<int> onceCodes;
    for (KeyAction action : {KeyAction::PageSwitch, KeyAction::CharAdvance, KeyAction::ReplayLine,
                             KeyAction::TrackStart})
        onceCodes.merge(keyCodes(action));
    keyGuard_ = new HeldKeyGuard(onceCodes, this);

    // The shortcut takes the key press before the focused widget sees it, so
    // a focused push button is never clicked by the same Space. Inside a text
    // box the keys belong to the text.
    const auto bind = [this](KeyAction action, std::function<void()> act) {
        const KeyBinding& binding = KeyFor(action);
        auto* key = new QShortcut(this);
        key->setObjectName(QString::fromLatin1(binding.name));
        key->setKeys(binding.keys);
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, this, [this, act = std::move(act)] {
            if (!typing())
                act();
        });
        return key;
    };
    // A held key of these acts once: Qt's own repeat flag is not enough
    // under X, so the guard tells new presses from repeats.
    const auto once = [this, bind, keyCodes](KeyAction action, std::function<void()> act) {
        QShortcut* key = bind(action, [this, act = std::move(act), codes = keyCodes(action)] {
            bool fresh = false;
            for (const int code : codes)
                fresh = keyGuard_->takeNewPress(code) || fresh;
            if (fresh)
                act();
        });
        key->setAutoRepeat(false);
    };
    once(KeyAction::PageSwitch, [this] { commandPageKirikaeClick(); });
    once(KeyAction::CharAdvance, [this] { commandMojiOkuriClick(); });
    once(KeyAction::ReplayLine, [this] { replayLine(); });
    once(KeyAction::TrackStart, [this] { jumpToTrackStart(); });
    bind(KeyAction::JumpBack, [this] { jumpBy(-timingSettings_.jumpStepMs); });
    bind(KeyAction::JumpForward, [this] { jumpBy(timingSettings_.jumpStepMs); });
    bind(KeyAction::NudgeEarlier, [this] { nudge(-1); });
    bind(KeyAction::NudgeLater, [this] { nudge(1); });
    bind(KeyAction::NudgeEarlier10, [this] { nudge(-10); });
    bind(KeyAction::NudgeLater10, [this] { nudge(10); });

    // 編集: undo and redo (their keys are the actions' own, so the menu shows
    // them), the timing settings and the tap calibration.
    QMenu* edit = EnsureTopMenu(*this, TopMenu::Edit);
    const auto action = [this, edit](const QString& caption, KeyAction key, std::function<void()> act) {
        const KeyBinding& binding = KeyFor(key);
        QAction* a = edit->addAction(caption);
        a->setObjectName(QString::fromLatin1(binding.name));
        a->setShortcuts(binding.keys);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a); // its keys work while the menu is closed
        a->setToolTip(KeyTip(key));
        connect(a, &QAction::triggered, this, [this, act = std::move(act)] {
            if (!typing())
                act();
        });
    };
    action(QStringLiteral("元に戻す(&U)"), KeyAction::Undo, [this] { undoPress(); });
    action(QStringLiteral("やり直し(&R)"), KeyAction::Redo, [this] { redoPress(); });
    edit->addSeparator();
    QAction* settings = edit->addAction(QStringLiteral("タイミングの設定(&S)..."));
    settings->setObjectName(QStringLiteral("TimingSettingsAction"));
    connect(settings, &QAction::triggered, this, [this] {
        TimingSettingsDialog dialog(timingSettings_, this);
        if (dialog.exec() == QDialog::Accepted)
            setTimingSettings(dialog.settings());
    });
    QAction* calibrate = edit->addAction(QStringLiteral("タイミング調整(&C)..."));
    calibrate->setObjectName(QStringLiteral("TapCalibrationAction"));
    connect(calibrate, &QAction::triggered, this, [this] {
        TapCalibrationDialog dialog(cd_, sections_.disc, lyricsPath(), [this](int track) {
            if (track >= 1 && track <= std::min(lastTrackIndex_ + 1, kTrackSlots))
                commandMusicListClick(track - 1);
        }, this);
        if (dialog.exec() == QDialog::Accepted) {
            TimingSettings settings = timingSettings_;
            settings.tapOffsetMs = dialog.offsetMs();
            setTimingSettings(settings);
        }
    });

    // ヘルプ: the key list, below the original item.
    if (auto* help = findChild<QMenu*>(QStringLiteral("m01"))) {
        QAction* keys = help->addAction(QStringLiteral("キー操作(&K)..."));
        keys->setObjectName(QStringLiteral("KeyHelpAction"));
        connect(keys, &QAction::triggered, this, [this] {
            KeyHelpDialog dialog(this);
            dialog.exec();
        });
    }

    commandPageKirikae_->setToolTip(KeyTip(KeyAction::PageSwitch));
    commandMojiOkuri_->setToolTip(KeyTip(KeyAction::CharAdvance));
    commandPlay_->setToolTip(QStringLiteral("再生します。記録中の移動: ") + ShownKeys(KeyAction::JumpBack)
                             + QStringLiteral(" ") + ShownKeys(KeyAction::JumpForward) + QStringLiteral(" ")
                             + ShownKeys(KeyAction::ReplayLine) + QStringLiteral(" ")
                             + ShownKeys(KeyAction::TrackStart));
}

} // namespace qorv
