#pragma once

#include <string>
#include <string_view>

namespace qorv {

// The recorder's settings, in the settings file's [Config] section.
struct TimingSettings {
    // Milliseconds subtracted from every recorded time: the user's reaction.
    int tapOffsetMs = 0;
    // Milliseconds added to the track time before the lyrics clock compares
    // it with the stored times: positive shows the lyrics earlier.
    int displayOffsetMs = 0;
    // How far the jump keys move back or forward, in milliseconds.
    int jumpStepMs = 2000;

    static constexpr int kMaxOffsetMs = 5000;
    static constexpr int kMinJumpStepMs = 100;
    static constexpr int kMaxJumpStepMs = 60000;

    // Missing or unusable values read as their defaults.
    static TimingSettings Load(const std::string& settingsPath);
    // One atomic save of the three keys.
    bool save(const std::string& settingsPath) const;
};

// `time` (MM:SS:FF) moved by `ms` milliseconds, to the nearest frame and
// never before 00:00:00; a text that is no such time comes back unchanged.
std::string ShiftTime(std::string_view time, int ms);

} // namespace qorv
