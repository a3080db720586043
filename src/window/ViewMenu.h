#pragma once

namespace qorv {

class FormMain;

// The 表示(&V) menu's items: 編集用の表示 (EditLayoutView) and ディスク情報…
// (DiscInfoDialog).
void AddViewMenu(FormMain& window);

} // namespace qorv
