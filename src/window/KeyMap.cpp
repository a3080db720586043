/*
 * Holds the one table that ties a KeyAction to its key sequences and to the Japanese text that
 * describes it, and looks up a single row of it. KeyMap() builds the table on its first call and
 * hands out the same const vector from then on; KeyFor() searches that vector and returns a
 * reference into it. Nothing changes the table once it is built, so rows can be held by reference
 * while the program runs.
 */
#include "window/KeyMap.h"

#include <algorithm>
#include <cstdlib>

namespace qorv {

// Each row gives the action, a name string, one or more key sequences, the key label as text, and
// a description. The label is typed by hand and not derived from the sequences, so a changed key
// needs both edited: Undo lists Backspace and Ctrl+Z, and its label names both. Modifiers are part
// of a sequence, which keeps Left (jump back), Alt+Left (1 frame earlier) and Alt+Shift+Left (10
// frames earlier) apart.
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
        {KeyAction::Undo, "UndoKey", {QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::CTRL | Qt::Key_Z)},
         QStringLiteral("Backspace / Ctrl+Z"), QStringLiteral("最後の記録を取り消します")},
        {KeyAction::Redo, "RedoKey", {QKeySequence(Qt::CTRL | Qt::Key_Y)}, QStringLiteral("Ctrl+Y"),
         QStringLiteral("取り消した記録をやり直します")},
        {KeyAction::JumpBack, "JumpBackKey", {QKeySequence(Qt::Key_Left)}, QStringLiteral("←"),
         QStringLiteral("曲の中で少し戻ります (既定 2 秒)")},
        {KeyAction::JumpForward, "JumpForwardKey", {QKeySequence(Qt::Key_Right)}, QStringLiteral("→"),
         QStringLiteral("曲の中で少し進みます (既定 2 秒)")},
        {KeyAction::ReplayLine, "ReplayLineKey", {QKeySequence(Qt::Key_R)}, QStringLiteral("R"),
         QStringLiteral("今の行をその始まりの 1 秒前からもう一度再生します")},
        {KeyAction::TrackStart, "TrackStartKey", {QKeySequence(Qt::Key_Home)}, QStringLiteral("Home"),
         QStringLiteral("曲の始めに戻ります")},
        {KeyAction::NudgeEarlier, "NudgeEarlierKey", {QKeySequence(Qt::ALT | Qt::Key_Left)},
         QStringLiteral("Alt+←"), QStringLiteral("最後に記録した時刻を 1 フレーム (1/75 秒) 早めます")},
        {KeyAction::NudgeLater, "NudgeLaterKey", {QKeySequence(Qt::ALT | Qt::Key_Right)},
         QStringLiteral("Alt+→"), QStringLiteral("最後に記録した時刻を 1 フレーム遅らせます")},
        {KeyAction::NudgeEarlier10, "NudgeEarlier10Key", {QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Left)},
         QStringLiteral("Alt+Shift+←"), QStringLiteral("最後に記録した時刻を 10 フレーム早めます")},
        {KeyAction::NudgeLater10, "NudgeLater10Key", {QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Right)},
         QStringLiteral("Alt+Shift+→"), QStringLiteral("最後に記録した時刻を 10 フレーム遅らせます")},
        // F11 is full screen in browsers and players alike; Esc leaves it.
        {KeyAction::ViewFullScreen, "SingAlongFullScreenKey", {QKeySequence(Qt::Key_F11)}, QStringLiteral("F11"),
         QStringLiteral("歌詞表示を開いて全画面にします（もう一度押すと元の大きさに戻します）")},
        {KeyAction::ViewLeaveFullScreen, "SingAlongLeaveFullScreenKey", {QKeySequence(Qt::Key_Escape)},
         QStringLiteral("Esc"), QStringLiteral("歌詞表示の全画面表示を終えます")},
        {KeyAction::OpenDisc, "OpenDiscKey", {QKeySequence(Qt::CTRL | Qt::Key_O)}, QStringLiteral("Ctrl+O"),
         QStringLiteral("ディスクイメージ (.cue, .toc, .nrg、リッピングしたファイル) を開きます")},
    };
    return table;
}

// Walks the rows from the top and takes the first whose action matches, so a second row for the
// same action would stay in the table but not be found here.
const KeyBinding& KeyFor(KeyAction action)
{
    // Bound by reference on purpose: with a copy, the row returned below would die with this
    // function's local vector.
    const auto& table = KeyMap();
    const auto row = std::find_if(table.begin(), table.end(),
                                  [action](const KeyBinding& b) { return b.action == action; });
    // Must come before the dereference, since end() refers to no row. The abort does not depend on
    // NDEBUG, as an assert would.
    if (row == table.end())
        std::abort(); // a KeyAction without its row is a programming error
    return *row;
}

} // namespace qorv
