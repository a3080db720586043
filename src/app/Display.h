#pragma once

#include <ostream>
#include <string>

namespace qorv {

// The windowing environment the program starts in, as far as it decides
// whether Qt can open a window at all.
struct DisplayEnvironment {
    std::string qtPlatform;     // QT_QPA_PLATFORM
    std::string x11Display;     // DISPLAY
    std::string waylandDisplay; // WAYLAND_DISPLAY

    static DisplayEnvironment FromProcess();
};

// True when Qt has somewhere to put the window: a platform named outright
// (offscreen, for one), or an X11 or Wayland display.
bool HasDisplay(const DisplayEnvironment& environment);

// The one line said in place of Qt's abort: the reason (by default, that
// there is no display at all), then what to do.
std::string NoDisplayAdvice(const std::string& reason = "no display to open a window on");

// Makes Qt's fatal "no platform plugin could be initialized" (a display that
// is named but cannot be reached) end the program with the same advice and
// exit code 2 instead of an abort. Install it just before the application
// object is made; `Uninstall` gives back Qt's own handler once it stands.
class DisplayFailureGuard {
public:
    DisplayFailureGuard();
    ~DisplayFailureGuard();
    DisplayFailureGuard(const DisplayFailureGuard&) = delete;
    DisplayFailureGuard& operator=(const DisplayFailureGuard&) = delete;
    void Uninstall();

private:
    bool installed_ = true;
};

inline constexpr int kExitNoDisplay = 2;

} // namespace qorv
