#pragma once

#include "disc/DiscProblem.h"

namespace qorv {

class FormMain;

// What the window tells the user as it opens: why there is no disc (what to
// check where the disc was named), a data file it cannot read, and a lyrics
// data file that was saved in the wrong encoding.
void ShowStartupNotices(FormMain& window, const DiscProblem& discProblem,
                        DiscOrigin origin = DiscOrigin::Settings);

} // namespace qorv
