#include "window/StartupNotices.h"

#include "window/DiscProblemNotice.h"

namespace qorv {

void ShowStartupNotices(FormMain& window, const DiscProblem& discProblem)
{
    ShowDiscProblem(window, discProblem);
}

} // namespace qorv
