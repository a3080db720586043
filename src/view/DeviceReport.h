#pragma once

#include <cstdint>

namespace qorv {

class CdAudio;

// What the CD audio device says now: the track and the sector into it being
// heard ("status cdaudio position" in the TMSF format the main window sets),
// whether it plays ("status cdaudio mode"), and the speed it plays at. Two queries of the same
// CdAudio the main window uses, on its thread; neither waits for the disc.
struct DeviceReport {
    bool valid = false; // false when the device gave no position (no disc)
    int track = 0;
    std::int32_t trackSectors = 0;
    bool playing = false;
    double speed = 1.0; // the tempo's speed (disc time over real time)
};

DeviceReport ReadDeviceReport(CdAudio& cd);

} // namespace qorv
