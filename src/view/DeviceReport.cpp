/*
 * Builds one report from two device queries and the tempo; an unreadable position returns early
 * with valid false, before the mode is asked.
 */
#include "view/DeviceReport.h"

#include "disc/CdAudio.h"
#include "disc/CdFormat.h"
#include "disc/TempoControl.h"
#include "lyrics/LyricsTimeline.h"

#include <cstring>

namespace qorv {

DeviceReport ReadDeviceReport(CdAudio& cd)
{
    DeviceReport report;
    std::string answer;
    if (cd.SendMciString("status cdaudio position", answer) != 0)
        return report;
    // TT:MM:SS:FF, then NULs.
    const std::string position(answer.c_str());
    if (position.size() != 11 || position[2] != ':')
        return report;
    // For 03:01:02:10 the part after the track is 01:02:10, which is 62 * 75 + 10 = 4660 sectors.
    const std::optional<int> frames = cd::ParseTrackTime(std::string_view(position).substr(3));
    if (!frames || position[0] < '0' || position[0] > '9' || position[1] < '0' || position[1] > '9')
        return report;
    report.valid = true;
    report.track = (position[0] - '0') * 10 + (position[1] - '0');
    report.trackSectors = *frames;
    std::string mode;
    // A failed mode query counts as not playing; the position stays valid.
    report.playing = cd.SendMciString("status cdaudio mode", mode) == 0 && std::strcmp(mode.c_str(), "playing") == 0;
    if (const TempoControl* tempo = cd.tempoControl())
        report.speed = tempo->tempo().speed;
    return report;
}

} // namespace qorv
