#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <string>

namespace qorv {

// How the sing-along window looks, and where it was: section [SingAlong] of
// qorv.ini. Every key is optional; a missing or unreadable value keeps its
// default.
//
//   FontFamily=Noto Sans CJK JP   the lyrics' font
//   FontSize=12.5                 the big line's height, percent of the window's height
//   UnsungColor=#ffffff           characters not yet sung
//   SungColor=#ff0000             characters sung
//   OutlineColor=#000000          the outline around both
//   NextColor=#808080             the next line
//   BackgroundColor=#000000
//   Sweep=1                       0: each character turns at once
//   Screen=, Left=, Top=, Width=, Height=, FullScreen=0
//                                 written by the window: its screen (by name),
//                                 its normal geometry, and full screen on or off
struct SingAlongLook {
    QString fontFamily = QStringLiteral("Noto Sans CJK JP");
    double fontPercent = 12.5;
    QColor unsung{0xff, 0xff, 0xff};
    QColor sung{0xff, 0x00, 0x00};
    QColor outline{0x00, 0x00, 0x00};
    QColor next{0x80, 0x80, 0x80};
    QColor background{0x00, 0x00, 0x00};
    bool sweep = true;

    bool operator==(const SingAlongLook&) const = default;
};

struct SingAlongPlace {
    QString screen;  // QScreen::name(); empty: the main window's screen
    QRect geometry;  // normal (not full screen) geometry; null: none stored
    bool fullScreen = false;
};

inline constexpr char kSingAlongSection[] = "SingAlong";

SingAlongLook ReadSingAlongLook(const std::string& settingsPath);
SingAlongPlace ReadSingAlongPlace(const std::string& settingsPath);
// One atomic save of the place keys; false when it did not reach the disk
// (LastWriteIniError() says why).
bool WriteSingAlongPlace(const SingAlongPlace& place, const std::string& settingsPath);

} // namespace qorv
