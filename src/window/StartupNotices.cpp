#include "window/StartupNotices.h"

#include "window/DataFileNotice.h"
#include "window/DiscProblemNotice.h"
#include "window/EncodingNotice.h"

namespace qorv {

void ShowStartupNotices(FormMain& window, const DiscProblem& discProblem)
{
    ShowDiscProblem(window, discProblem);
    ShowUnreadableDataFiles(window);
    OfferUtf8Conversion(window);
}

} // namespace qorv
