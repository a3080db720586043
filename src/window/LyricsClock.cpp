// The lyrics clock: the tick of Timer1 and the retitling at a track start.
//
// Times are track times MM:SS:FF (frames of 1/75 s) and compare as plain
// text, byte by byte, which orders zero-padded values as times. The line and
// character steps are the shared LyricsTimeline's, which reads every value
// through the profile cache (re-parsed only when the file changed on disk);
// a tick that shows nothing new reads no key at all. The lyrics compare at
// the time heard plus the display offset, and while the timing recorder
// holds a line (TimingRecorder.cpp) the steps it holds wait.

#include "window/FormMain.h"

#include "disc/CdAudio.h"
#include "disc/NumericValue.h"
#include "profile/Profile.h"
#include "profile/ProfileCache.h"
#include "window/CodePoints.h"

#include <QLabel>
#include <QPushButton>

#include <chrono>

namespace qorv {

namespace {

// The caption of LabelNowTime for a track time: the answer's 8 characters
// kept whole, NULs included, so that the next tick compares like with like.
QString NowTimeCaption(const std::string& now)
{
    return QString::fromLatin1(now.data(), static_cast<qsizetype>(now.size()));
}

std::int64_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

std::string FormMain::trackSection(int track) const
{
    return sections_.track(track);
}

bool FormMain::runOutRestart(const QString& now)
{
    // The position that stands still between ticks while the disc is held to
    // be playing means the disc has run out. A position also stands still
    // while a drive spins up, while the output fills its latency, inside one
    // frame (13.3 ms) when the tick is shorter, and while a slow read is
    // retried: so it counts only once the disc has been seen moving since the
    // program last started it, and only after kRunOutStillMs without a change.
    const std::int64_t nowMs = monotonicMs_ ? monotonicMs_() : SteadyMilliseconds();
    const bool moved = labelNowTime_->text() != now;
    if (moved)
        positionChangedMs_ = nowMs;
    if (commandPlay_->isEnabled())
        return false;
    if (moved && tickedSincePlay_)
        seenMoving_ = true;
    tickedSincePlay_ = true;
    if (moved || !seenMoving_ || nowMs - positionChangedMs_ < kRunOutStillMs)
        return false;
    cd_.StopCD();
    cd_.SendToSendCommandToMCI("play cdaudio from 1");
    playbackStarted(); // CommandPlay stays disabled: the disc plays on from track 1
    return true;
}

void FormMain::timer1Tick()
{
    // An edit another program made to the data files shows from here on.
    NextIniReadTick();
    // 1. Where the disc is: two position queries.
    int track = cd_.GetNowTrack();
    const std::string now = cd_.GetNowTime();
    const QString nowCaption = NowTimeCaption(now);
    timeline_.setSection(trackSection(track));

    // 2. Restart from track 1 when a playing disc has run out.
    runOutRestart(nowCaption);

    // 3. Show the time; the caption also carries it to the next tick.
    labelNowTime_->setText(nowCaption);

    // 4. Seconds into the track; frames do not count.
    const std::string_view nowView(now);
    const std::int64_t seconds = NumericValue(nowView.substr(0, 2)) * 60 + NumericValue(nowView.substr(3, 2));

    // 5. Inside a track's first second (and on every tick without a disc,
    // whose time reads as NULs): retitle, clear, back to line 0.
    if (seconds == 0) {
        KyokuChange();
        track = cd_.GetNowTrack();
        timeline_.setSection(trackSection(track));
        timeline_.startTrack();
    }

    // The lyrics are compared at the time they are shown (the display offset
    // added); the recorder keeps the line being timed on screen.
    const std::string due = displayTime(now);
    recorderFollowTrack(track);

    // 6. At most one new line per tick.
    if (!recorderHoldsLine(track) && timeline_.advanceLine(due)) {
        showClockLine();
        recorderFollowsClock(track);
    }

    // 7. Every character whose time has come turns red, as many as are due.
    while (!recorderHoldsCharacters(track) && timeline_.advanceCharacter(due))
        showClockCharacters();

    // 8. The next line's time over the next character's time.
    showNextTimes();
}

void FormMain::showClockLine()
{
    labelKashiBlack_->setText(QString::fromStdString(timeline_.lineText(timeline_.shownLine())));
    labelKashiRed_->setText(QString());
}

void FormMain::showClockCharacters()
{
    labelKashiRed_->setText(LeftCharacters(labelKashiBlack_->text(), timeline_.charNo().value()));
}

void FormMain::showClock()
{
    showClockLine();
    showClockCharacters();
    showNextTimes();
}

void FormMain::showNextTimes()
{
    labelShowTime_->setText(QString::fromStdString(timeline_.nextLineTime()) + QChar(13)
                            + QString::fromStdString(timeline_.nextCharTime()));
}

void FormMain::KyokuChange()
{
    const int track = cd_.GetNowTrack();
    // Stored titles, else the disc's own (TrackTitles).
    const QString discTitle = QString::fromStdString(titles_.discTitle(sections_.disc));
    const QString trackTitle = QString::fromStdString(shownTrackTitle(track));
    if (trackTitle.isEmpty())
        setCaption(QString::number(track));
    else
        setCaption(trackTitle + QStringLiteral(" - ") + discTitle + QStringLiteral(" Support System"));
    labelKashiBlack_->setText(QString());
    labelKashiRed_->setText(QString());
}

} // namespace qorv
