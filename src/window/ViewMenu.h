#pragma once

namespace qorv {

class FormMain;

// The 表示(&V) menu's items: 編集用の表示 (EditLayoutView) and ディスク情報…
// (DiscInfoDialog).
void AddViewMenu(FormMain& window);

class DiscInfoDialog;

// ディスク情報 for the disc in the window (a child of it, for the caller to
// delete), wired so that a section given away moves the window to the
// disc's own sections.
DiscInfoDialog* MakeDiscInfoDialog(FormMain& window);

} // namespace qorv
