#pragma once

class QString;

namespace qorv {

class FormMain;

// When the window's lyrics data file was saved as UTF-8 without a byte-order
// mark, says so in the notice bar (row "EncodingNotice") and offers a button
// that converts it to Shift_JIS (the old file kept as qorv.qlt.utf8.bak).
// Nothing is converted unless the user presses it.
void OfferUtf8Conversion(FormMain& window);

} // namespace qorv
