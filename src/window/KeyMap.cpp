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
        {KeyAction::SpeedDown, "SpeedDownKey", {QKeySequence(Qt::Key_BracketLeft)}, QStringLiteral("["),
         QStringLiteral("再生を遅くします (1倍、0.75倍、0.5倍)")},
        {KeyAction::SpeedUp, "SpeedUpKey", {QKeySequence(Qt::Key_BracketRight)}, QStringLiteral("]"),
         QStringLiteral("再生を速くします (1倍まで)")},
        {KeyAction::KeyDown, "KeyDownKey", {QKeySequence(Qt::Key_Minus)}, QStringLiteral("-"),
         QStringLiteral("キーを半音下げます (-6まで)")},
        {KeyAction::KeyUp, "KeyUpKey", {QKeySequence(Qt::Key_Equal)}, QStringLiteral("="),
         QStringLiteral("キーを半音上げます (+6まで)")},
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
