#pragma once

class QMainWindow;
class QMenu;

namespace qorv {

// The menus the program adds to the main window's menu bar. They stand
// between ディスク(&D) and ヘルプ(&H), always in this order, whichever feature
// asks for its menu first; the original menus keep their captions, order and
// keys.
enum class TopMenu {
    Edit,   // 編集(&E)
    View,   // 表示(&V)
    Lyrics, // 歌詞(&L)
};

// The top-level menu `which` of `window`, made on first use at its place in
// the order above, before ヘルプ(&H).
QMenu* EnsureTopMenu(QMainWindow& window, TopMenu which);

} // namespace qorv
