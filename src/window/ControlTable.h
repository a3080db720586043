#pragma once

#include <span>

namespace qorv {

// The main window's controls, laid out in twips (1/1440 inch) relative to the
// client area. FormMain builds itself from this table, in this order: a later
// row is drawn above an earlier one where they overlap.

enum class ControlKind { CommandButton, TextBox, Label };
enum class TextColour { Default, Red, Blue };

struct ControlRow {
    const char* name;    // objectName; array elements get "_<index>" appended
    ControlKind kind;
    const char* caption; // UTF-8: button caption, text box text or label caption
    TextColour colour;
    bool opaque;         // labels: paints its own background
    float left, top, width, height; // twips
    bool visible;
    bool enabled;
    int count;           // 1, or the number of elements of a control array
    float step;          // twips from one array element's top to the next
};

inline constexpr int kTrackSlots = 18;               // CommandMusicList and Text2 elements
inline constexpr float kClientWidthTwips = 6480.0f;  // never changed by the program
inline constexpr float kClientHeightTwips = 8205.0f; // before the default arrangement

std::span<const ControlRow> ControlTable();

} // namespace qorv
