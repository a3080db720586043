/*
 * Holds the main window's layout as constant rows, handed out as a read-only view. Row order
 * matters where controls overlap: LabelKashiRed has the same rectangle as LabelKashiBlack, comes
 * later and is not opaque, so the black text stays visible around the red. Moving or resizing one
 * of the two means doing the same to the other.
 */
#include "window/ControlTable.h"

#include <array>

namespace qorv {

namespace {

using K = ControlKind;
using C = TextColour;

// name, kind, caption, colour, opaque, left, top, width, height, visible, enabled, count, step
constexpr std::array<ControlRow, 15> kControls{{
    {"CommandMusicList", K::CommandButton, "", C::Default, true, 240, 120, 6000, 375, false, true, kTrackSlots, 360},
    {"Text2", K::TextBox, "", C::Default, true, 6720, 120, 2895, 375, false, true, kTrackSlots, 360},
    {"Text3", K::TextBox, "", C::Default, true, 6720, 6960, 2895, 375, true, true, 1, 0},
    {"Command2", K::CommandButton, "タイトル登録", C::Default, true, 7320, 7560, 1815, 495, true, true, 1, 0},
    {"Text1", K::TextBox, "Text1", C::Default, true, 240, 7680, 1455, 375, true, true, 1, 0},
    {"Command1", K::CommandButton, "Interval変更", C::Default, true, 1800, 7680, 1215, 495, true, true, 1, 0},
    {"CommandPlay", K::CommandButton, "再生", C::Default, true, 2160, 5160, 1095, 375, true, true, 1, 0},
    {"CommandTeishi", K::CommandButton, "一時停止", C::Default, true, 3360, 5160, 1095, 375, true, false, 1, 0},
    {"LabelKashiBlack", K::Label, "", C::Default, true, 240, 5760, 6000, 510, true, true, 1, 0},
    {"LabelKashiRed", K::Label, "", C::Red, false, 240, 5760, 6000, 510, true, true, 1, 0},
    {"LabelKashiBlue", K::Label, "", C::Blue, true, 240, 6480, 6000, 510, true, true, 1, 0},
    {"CommandPageKirikae", K::CommandButton, "ページ切り替え", C::Default, true, 120, 7080, 1695, 500, true, true, 1, 0},
    {"CommandMojiOkuri", K::CommandButton, "文字送り", C::Default, true, 1920, 7080, 1575, 500, true, true, 1, 0},
    {"LabelNowTime", K::Label, "NowTime", C::Default, true, 3720, 7200, 1335, 255, true, true, 1, 0},
    {"LabelShowTime", K::Label, "ShowTime", C::Default, true, 3720, 7680, 1335, 375, true, true, 1, 0},
    // Timer1 is not a control on the client area: FormMain owns it (100 ms, running).
}};

} // namespace

// The view refers to static storage, so it stays valid for the whole run. For an array row,
// element i has its top at top + i * step: the last of the 18 CommandMusicList buttons is at 120 +
// 17 * 360 = 6240 twips.
std::span<const ControlRow> ControlTable()
{
    return kControls;
}

} // namespace qorv
