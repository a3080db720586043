/*
 * Converts times between frames, centiseconds and milliseconds, and between numbers and the stamps
 * of LRC and ASS. The arithmetic is on whole numbers, so no floating-point error can shift a
 * frame. The parsers split a stamp at its colons and check each part for digits before turning it
 * into a number; a stamp that does not fit gives nothing.
 */
#include "lyrics/LyricsTime.h"

#include "disc/CdFormat.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace qorv::lyrics {

namespace {

bool AllDigits(std::string_view text)
{
    // Nine digits at most, so that the sums in the parsers stay far inside a long long.
    if (text.empty() || text.size() > 9)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Expects text that AllDigits has accepted; for text without leading digits the value stays 0.
long long Number(std::string_view digits)
{
    long long value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// Returns at least one part, and an empty one between adjacent separators: "1::2" gives "1", ""
// and "2". AllDigits then refuses the empty part.
std::vector<std::string_view> SplitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

// Round half up, on whole numbers: 4/3 and 3/4 are the exact ratios of the two units.
int FramesToCentiseconds(int frames)
{
    // Adding 3 before dividing by 6 adds the half: 2 frames are 2.67 centiseconds, and 19 / 6
    // gives 3. Back again, (9 + 2) / 4 gives 2 frames.
    return frames <= 0 ? 0 : (8 * frames + 3) / 6;
}

long long CentisecondsToFrames(long long centiseconds)
{
    return centiseconds <= 0 ? 0 : (3 * centiseconds + 2) / 4;
}

long long MillisecondsToFrames(long long milliseconds)
{
    // 500 ms are 37.5 frames: (37500 + 500) / 1000 rounds up to 38.
    return milliseconds <= 0 ? 0 : (milliseconds * kFramesPerSecond + 500) / 1000;
}

bool Storable(long long frames)
{
    // Tests the upper end only; the conversions above give no negative times.
    return frames <= cd::kLastTrackTime;
}

std::optional<long long> ParseLrcStamp(std::string_view text)
{
    std::string_view fraction;
    if (const std::size_t dot = text.find('.'); dot != std::string_view::npos) {
        fraction = text.substr(dot + 1);
        text = text.substr(0, dot);
        // A dot must be followed by one to three digits, so "01:02." is refused.
        if (fraction.empty() || fraction.size() > 3 || !AllDigits(fraction))
            return std::nullopt;
    }
    const std::vector<std::string_view> parts = SplitAt(text, ':');
    if (parts.size() != 2 && parts.size() != 3)
        return std::nullopt;
    for (const std::string_view part : parts)
        if (!AllDigits(part))
            return std::nullopt;
    // Seconds (and minutes under hours) are two digits below 60.
    const std::string_view seconds = parts.back();
    if (seconds.size() != 2 || Number(seconds) >= 60)
        return std::nullopt;
    // Without hours the minutes may pass 59: "75:30.5" is 4530 seconds and a half, 4530500 ms.
    // With hours they are held to two digits below 60.
    long long minutes = Number(parts[parts.size() - 2]);
    if (parts.size() == 3) {
        if (parts[1].size() != 2 || minutes >= 60)
            return std::nullopt;
        minutes += Number(parts[0]) * 60;
    }
    long long ms = (minutes * 60 + Number(seconds)) * 1000;
    if (!fraction.empty()) {
        long long part = Number(fraction);
        // Scales the fraction to thousandths by its length: "5" becomes 500, "05" becomes 50.
        for (std::size_t digits = fraction.size(); digits < 3; ++digits)
            part *= 10;
        ms += part;
    }
    return ms;
}

std::string FormatLrcStamp(int centiseconds)
{
    if (centiseconds < 0)
        centiseconds = 0;
    char text[32];
    // Minutes are not carried into hours: 600000 centiseconds give "100:00.00".
    std::snprintf(text, sizeof text, "%02d:%02d.%02d", centiseconds / 6000, centiseconds / 100 % 60,
                  centiseconds % 100);
    return text;
}

// Looser than ParseLrcStamp: minutes and seconds may pass 59 and are simply added up, so
// "0:90:00.00" is 540000. The fraction may be missing or longer than two digits.
std::optional<long long> ParseAssTime(std::string_view text)
{
    const std::vector<std::string_view> parts = SplitAt(text, ':');
    if (parts.size() != 3)
        return std::nullopt;
    const std::size_t dot = parts[2].find('.');
    const std::string_view seconds = parts[2].substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? std::string_view() : parts[2].substr(dot + 1);
    if (!AllDigits(parts[0]) || !AllDigits(parts[1]) || !AllDigits(seconds))
        return std::nullopt;
    if (!fraction.empty() && !AllDigits(fraction))
        return std::nullopt;
    // Centiseconds: ".5" is 50, ".123" is 12.
    long long cs = 0;
    if (!fraction.empty()) {
        const std::string_view two = fraction.substr(0, 2);
        cs = Number(two) * (two.size() == 1 ? 10 : 1);
    }
    return ((Number(parts[0]) * 60 + Number(parts[1])) * 60 + Number(seconds)) * 100 + cs;
}

std::string FormatAssTime(int centiseconds)
{
    if (centiseconds < 0)
        centiseconds = 0;
    char text[40];
    // An hour is 360000 centiseconds, a minute 6000: 372345 gives "1:02:03.45".
    std::snprintf(text, sizeof text, "%d:%02d:%02d.%02d", centiseconds / 360000, centiseconds / 6000 % 60,
                  centiseconds / 100 % 60, centiseconds % 100);
    return text;
}

} // namespace qorv::lyrics
