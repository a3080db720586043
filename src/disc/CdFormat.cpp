/*
 * Converts between counts of sectors and MM:SS:FF text at 75 sectors a second; parsing rejects
 * malformed text, while formatting pulls out-of-range counts back into range.
 */
#include "disc/CdFormat.h"

#include <algorithm>
#include <cstdio>

namespace qorv::cd {

std::string FormatMsf(std::int32_t sectors)
{
    if (sectors < 0)
        sectors = 0;
    constexpr int perMinute = 60 * kSectorsPerSecond;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", sectors / perMinute, sectors / kSectorsPerSecond % 60,
                  sectors % kSectorsPerSecond);
    return text;
}

std::optional<int> ParseTrackTime(std::string_view text)
{
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return std::nullopt;
    int fields[3] = {};
    for (int i = 0; i < 3; ++i) {
        const char tens = text[3 * i], ones = text[3 * i + 1];
        if (tens < '0' || tens > '9' || ones < '0' || ones > '9')
            return std::nullopt;
        fields[i] = (tens - '0') * 10 + (ones - '0');
    }
    if (fields[1] >= 60 || fields[2] >= kSectorsPerSecond)
        return std::nullopt;
    // 01:02:03 gives (1 * 60 + 2) * 75 + 3 = 4653.
    return (fields[0] * 60 + fields[1]) * kSectorsPerSecond + fields[2];
}

std::string FormatTrackTime(std::int64_t sectors)
{
    // Clamped while still 64 bits wide, so the narrowing cast cannot wrap a huge count into a
    // wrong time.
    return FormatMsf(static_cast<std::int32_t>(std::clamp<std::int64_t>(sectors, 0, kLastTrackTime)));
}

} // namespace qorv::cd
