/*
 * Runs the three start-up checks in a fixed order: the disc first, then unreadable data files,
 * then the offer to convert to UTF-8.
 */
#include "window/StartupNotices.h"

#include "window/DataFileNotice.h"
#include "window/DiscProblemNotice.h"
#include "window/EncodingNotice.h"

namespace qorv {

void ShowStartupNotices(FormMain& window, const DiscProblem& discProblem, DiscOrigin origin)
{
    ShowDiscProblem(window, discProblem, origin);
    ShowUnreadableDataFiles(window);
    OfferUtf8Conversion(window);
}

} // namespace qorv
