// The timing recorder: page switch (line start times) and character advance.

#include "window/FormMain.h"

namespace qorv {

void FormMain::commandPageKirikaeClick()
{
    // Writes the shown track time as T<PageNo> and previews line W<PageNo> in blue.
}

void FormMain::commandMojiOkuriClick()
{
    // Writes the current track time as S<LineNo - 1>-<CharNo>.
}

} // namespace qorv
