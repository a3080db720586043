#pragma once

class QCoreApplication;

namespace qorv {

// Installs Qt's own Japanese translation (Debian's qt6-translations-l10n),
// so that what Qt draws itself, such as a text box's right-click menu and the
// buttons of its dialogs, speaks the window's language whatever the system's
// locale. False when the translation is not installed; Qt's English stays.
bool LoadQtJapaneseTranslation(QCoreApplication& app);

} // namespace qorv
