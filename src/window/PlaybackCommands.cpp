// Playback commands: the play, pause and track buttons and the disc menu.

#include "window/FormMain.h"

namespace qorv {

void FormMain::commandPlayClick()
{
    // "play cdaudio"; CommandPlay disabled, CommandTeishi enabled.
}

void FormMain::commandTeishiClick()
{
    // "stop cdaudio"; CommandPlay enabled, CommandTeishi disabled.
}

void FormMain::commandMusicListClick(int index)
{
    // "stop cdaudio", then "play cdaudio from <index + 1>"; buttons as for play.
    (void)index;
}

void FormMain::m04Click()
{
    // "play cdaudio"; buttons untouched.
}

void FormMain::m05Click()
{
    // "stop cdaudio"; buttons untouched.
}

} // namespace qorv
