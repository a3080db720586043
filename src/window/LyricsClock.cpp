// The lyrics clock: the tick of Timer1 and the retitling at a track start.

#include "window/FormMain.h"

namespace qorv {

void FormMain::timer1Tick()
{
    // Position, run-out restart, track start, line advance, character catch-up, ShowTime.
}

void FormMain::KyokuChange()
{
    // Window caption from the track's and the disc's titles; clears the lyric labels.
}

} // namespace qorv
