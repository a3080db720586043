// Title registration and the tick interval.

#include "window/FormMain.h"

namespace qorv {

void FormMain::command2Click()
{
    // Stores Text3 as the disc title and each Text2 as its track's title; relabels the track buttons.
}

void FormMain::command1Click()
{
    // Applies Text1 as Timer1's period and stores it as Config/TimerInterval.
}

} // namespace qorv
