/*
 * Turns a sector count into MM:SS:FF text by splitting off minutes, seconds and leftover sectors.
 */
#include "disc/CdFormat.h"

#include <cstdio>

namespace qorv::cd {

std::string FormatMsf(std::int32_t sectors)
{
    if (sectors < 0)
        sectors = 0;
    constexpr int perMinute = 60 * kSectorsPerSecond;
    char text[32];
    // 6760 sectors read "01:30:10"; from 100 minutes on, the text grows longer.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", sectors / perMinute, sectors / kSectorsPerSecond % 60,
                  sectors % kSectorsPerSecond);
    return text;
}

} // namespace qorv::cd
