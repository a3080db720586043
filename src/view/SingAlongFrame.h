#pragma once

#include <string>

namespace qorv {

// What the sing-along window shows at one moment. Texts are UTF-8; counts
// are characters (code points).
struct SingAlongFrame {
    // The big line: the line being sung, or during a countdown the line that
    // comes. Empty: none.
    std::string line;
    // Characters of `line` wholly in the sung colour, and how much of the
    // character after them (0 to 1, from its left edge) the sweep has reached.
    int sungChars = 0;
    double sweep = 0;
    // The line after it, smaller and grey; empty when none is near.
    std::string nextLine;
    // 1 to 3 dots over the big line before a line that follows a long break;
    // 0 for none.
    int countdownDots = 0;
    // A break: no line to show; the track's title and a note instead.
    bool showBreak = false;
    std::string title;
    // Instead of everything else: why there is nothing to show (no disc).
    std::string message;

    bool operator==(const SingAlongFrame&) const = default;
};

} // namespace qorv
