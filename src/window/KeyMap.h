#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <vector>

namespace qorv {

// Every key the program answers, defined once. The window, the sing-along
// view and the help's key list all take their keys from KeyMap(); a feature
// that answers a key adds its row there, never a QKeySequence of its own.
enum class KeyAction {
    PageSwitch,    // start the next lyric line (the page switch button)
    CharAdvance,   // time the next character (the character advance button)
    SpeedDown,     // play slower (1, 0.75, 0.5 times)
    SpeedUp,       // play faster, up to the disc's own speed
    KeyDown,       // a semitone lower
    KeyUp,         // a semitone higher
    Undo,          // take back the last recorder press
    Redo,          // make an undone press again
    JumpBack,      // a step back in the track (the step is a setting)
    JumpForward,   // a step forward in the track
    ReplayLine,    // the line being timed again, from 1 s before its start
    TrackStart,    // back to the start of the track
    NudgeEarlier,  // the last recorded time one frame earlier
    NudgeLater,    // the last recorded time one frame later
    NudgeEarlier10, // ten frames earlier
    NudgeLater10,  // ten frames later
    ViewFullScreen,      // the sing-along view: full screen on and off (opens it first)
    ViewLeaveFullScreen, // the sing-along view: leave full screen
    OpenDisc,            // ディスク → ディスクイメージを開く…
};

struct KeyBinding {
    KeyAction action;
    const char* name;          // objectName of the QShortcut or QAction made for it
    QList<QKeySequence> keys;  // the first is the one shown to the user
    QString shown;             // how help and tooltips name the keys ("Enter", "Space")
    QString description;       // what the key does, in Japanese
};

// The whole table, in the order the help lists it.
const std::vector<KeyBinding>& KeyMap();

// The row of `action`; every action has exactly one.
const KeyBinding& KeyFor(KeyAction action);

} // namespace qorv
