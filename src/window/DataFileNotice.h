#pragma once

namespace qorv {

class FormMain;

// When a data file of the window is there but cannot be read (too large,
// no permission to read it), says so at start-up in the notice bar (row
// "DataFileNotice"), with the reason and what follows: its contents are not
// shown and saves to it fail. A data file that is no regular file is told
// by main.cpp; a missing one is no problem (the first save makes it).
void ShowUnreadableDataFiles(FormMain& window);

} // namespace qorv
