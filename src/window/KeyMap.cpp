#include "window/KeyMap.h"

#include <algorithm>
#include <cstdlib>

namespace qorv {

const std::vector<KeyBinding>& KeyMap()
{
    // Timing tools tap syllables with the space bar and start a new line with
    // Enter: Space is the largest key for the most frequent press, and Enter
    // (either of the keyboard's two) the line's start.
    static const std::vector<KeyBinding> table{
        {KeyAction::PageSwitch, "PageKirikaeKey",
         {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, QStringLiteral("Enter"),
         QStringLiteral("今の時刻を次の行の始まりとして記録します")},
        {KeyAction::CharAdvance, "MojiOkuriKey", {QKeySequence(Qt::Key_Space)}, QStringLiteral("Space"),
         QStringLiteral("今の時刻を表示中の行の次の文字の時刻として記録します")},
        // F11 is full screen in browsers and players alike; Esc leaves it.
        {KeyAction::ViewFullScreen, "SingAlongFullScreenKey", {QKeySequence(Qt::Key_F11)}, QStringLiteral("F11"),
         QStringLiteral("歌詞表示を開いて全画面にします（もう一度押すと元の大きさに戻します）")},
        {KeyAction::ViewLeaveFullScreen, "SingAlongLeaveFullScreenKey", {QKeySequence(Qt::Key_Escape)},
         QStringLiteral("Esc"), QStringLiteral("歌詞表示の全画面表示を終えます")},
    };
    return table;
}

const KeyBinding& KeyFor(KeyAction action)
{
    const auto& table = KeyMap();
    const auto row = std::find_if(table.begin(), table.end(),
                                  [action](const KeyBinding& b) { return b.action == action; });
    if (row == table.end())
        std::abort(); // a KeyAction without its row is a programming error
    return *row;
}

} // namespace qorv
