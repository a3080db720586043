#pragma once

#include "disc/DiscProblem.h"

#include <QString>

namespace qorv {

class FormMain;

// What the notice says when there is no disc to play: the cause in Japanese,
// what to do about it where the disc was named (`origin`), and the full path
// of the file meant. `settingsPath` is qorv.ini's, where Image= and Drive=
// are set. Empty for Kind::None.
QString DiscProblemMessage(const DiscProblem& problem, DiscOrigin origin, const QString& settingsPath);

// Shows that message in the window's notice bar (row "DiscProblemNotice").
void ShowDiscProblem(FormMain& window, const DiscProblem& problem, DiscOrigin origin);
// Hides that row, once a disc plays.
void HideDiscProblem(FormMain& window);

} // namespace qorv
