#pragma once

#include "support/WindowFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace qorv::test {

// The timing recorder over a fake disc of three tracks (disc key 52:37:45):
// seed track sections, start the window (ticked by hand), then run steps.
// Each step sets the device's position, ticks the lyrics clock there, and
// then does one thing, as a user at that moment of the track would.
class RecorderRig : public WindowFixture {
protected:
    enum class Do {
        Nothing, Play, Pause, Enter, Space, Undo, Redo, Back, Forward, Replay, Home,
        NudgeEarlier, NudgeLater, NudgeEarlier10, NudgeLater10,
    };
    struct Step {
        const char* position; // TT:MM:SS:FF
        Do action;
    };
    using Keys = std::vector<std::pair<std::string, std::string>>;

    static const std::string kDisc;

    // Writes `keys` into the section of `track`.
    void seed(int track, const Keys& keys);
    // Opens the window on the disc, its tick stopped.
    FormMain& start();
    void run(const Step& step);
    void run(const std::vector<Step>& steps);
    void act(Do action);

    // A key of a track section; "<missing>" when it is not there.
    std::string stored(int track, const std::string& key) const;
    // Every key of track `track`'s section whose name starts with T or S, as
    // key=value lines in file order.
    std::vector<std::string> timeKeys(int track) const;
    std::string bytes() const;
};

} // namespace qorv::test
