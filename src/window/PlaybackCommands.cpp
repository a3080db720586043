// Playback commands: the play, pause and track buttons and the disc menu.
//
// The enabled states of CommandPlay and CommandTeishi are the only record of
// whether the disc plays: CommandPlay disabled means playing, and the lyrics
// clock restarts a disc held to be playing once it has run out. So every
// command that starts or stops the disc moves the pair with it, the menu items
// included: a menu stop that left CommandPlay disabled would have the clock
// start the stopped disc again from track 1.

#include "window/FormMain.h"

#include "disc/CdAudio.h"

#include <QPushButton>

#include <string>

namespace qorv {

namespace {

// Disables `from` and enables `to`, in that order. A keyboard user whose
// focus was on `from` finds it on `to`, the button that undoes the step,
// rather than wherever Qt moves the focus of a disabled button (a track
// button, which would restart the disc).
void HandOver(QPushButton* from, QPushButton* to)
{
    const bool focused = from->hasFocus();
    from->setEnabled(false);
    to->setEnabled(true);
    if (focused)
        to->setFocus(Qt::OtherFocusReason);
}

} // namespace

void FormMain::showPlaying()
{
    HandOver(commandPlay_, commandTeishi_);
}

void FormMain::showStopped()
{
    HandOver(commandTeishi_, commandPlay_);
}

void FormMain::playbackStarted()
{
    // The run-out check starts afresh: a disc just started may stand still
    // for a while before it is heard.
    tickedSincePlay_ = false;
    seenMoving_ = false;
}

void FormMain::commandPlayClick()
{
    cd_.Play();
    playbackStarted();
    showPlaying();
}

void FormMain::commandTeishiClick()
{
    cd_.StopCD();
    showStopped();
}

void FormMain::commandMusicListClick(int index)
{
    cd_.StopCD();
    cd_.SendToSendCommandToMCI("play cdaudio from " + std::to_string(index + 1));
    playbackStarted();
    showPlaying();
}

void FormMain::m04Click()
{
    commandPlayClick();
}

void FormMain::m05Click()
{
    commandTeishiClick();
}

} // namespace qorv
