/*
 * Loads and saves the recorder's three millisecond settings and shifts a track time by such an
 * amount. Loading checks each value by itself, so one unusable entry does not affect the others,
 * while saving writes the fields unchecked: a value out of range reads as its default at the next
 * Load.
 */
#include "lyrics/TimingSettings.h"

#include "disc/CdFormat.h"
#include "lyrics/LyricsTimeline.h"
#include "profile/Profile.h"
#include "profile/ProfileCache.h"

#include <charconv>
#include <cmath>

namespace qorv {

namespace {

constexpr const char* kSection = "Config";

int ReadMs(const std::string& path, const char* key, int fallback, int low, int high)
{
    const std::string text = ReadIniString(kSection, key, "", path);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "12ms", "+5" and " 5" all give the fallback, as
    // from_chars takes no plus sign or leading space.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return fallback;
    return value;
}

} // namespace

TimingSettings TimingSettings::Load(const std::string& settingsPath)
{
    // The fallbacks repeat the initializers in the struct, so a changed default has to be changed
    // in both places.
    TimingSettings s;
    s.tapOffsetMs = ReadMs(settingsPath, "TapOffsetMs", 0, -kMaxOffsetMs, kMaxOffsetMs);
    s.displayOffsetMs = ReadMs(settingsPath, "DisplayOffsetMs", 0, -kMaxOffsetMs, kMaxOffsetMs);
    s.jumpStepMs = ReadMs(settingsPath, "JumpStepMs", 2000, kMinJumpStepMs, kMaxJumpStepMs);
    return s;
}

bool TimingSettings::save(const std::string& settingsPath) const
{
    return EditIniSection(kSection,
                          {{"TapOffsetMs", std::to_string(tapOffsetMs)},
                           {"DisplayOffsetMs", std::to_string(displayOffsetMs)},
                           {"JumpStepMs", std::to_string(jumpStepMs)}},
                          [](std::string_view) { return false; }, settingsPath);
}

std::string ShiftTime(std::string_view time, int ms)
{
    const auto frames = cd::ParseTrackTime(time);
    if (!frames)
        return std::string(time);
    if (ms == 0)
        return std::string(time);
    // Halves round away from zero: at 75 frames a second, 100 ms is 7.5 frames and moves by 8, and
    // -100 ms by -8.
    const double shift = static_cast<double>(ms) * cd::kSectorsPerSecond / 1000.0;
    return cd::FormatTrackTime(*frames + static_cast<int>(std::lround(shift)));
}

} // namespace qorv
