#pragma once

#include <cstdint>

namespace qorv {

// The track time being heard between two reports of the device.
//
// The device reports the sector (1/75 s, 13.3 ms) being heard, so a report
// of sector s taken at time t says that the sound heard at t lies somewhere
// in [s, s + 1). A paint wants the time to the millisecond: this estimate
// carries the last report forward by the monotonic time passed since, while
// the disc plays, and uses the moments at which the reported sector changes
// to find where inside the sector the sound is.
//
// Off the plain tempo the sound runs at the tempo's speed against the
// monotonic clock, and so does the estimate.
//
// It never runs backwards within one stretch of playing (a report behind the
// estimate holds it still until the sound catches up); each report brings it
// back inside the reported sector, so it runs past the next report by no
// more than a sector; and it stands still while the disc does not play. A
// jump (another track, a seek, a restart) starts it afresh from the new
// report.
class HeardTime {
public:
    static constexpr double kSectorMs = 1000.0 / 75;
    // A report this far from the estimate, either way, is a jump rather than
    // the estimate drifting.
    static constexpr double kJumpMs = 250;

    // A report: the track, the sector into the track being heard, whether the
    // disc plays, when it was taken (monotonic, ns), and the speed the disc
    // plays at (disc time over real time).
    void report(int track, std::int32_t trackSectors, bool playing, std::int64_t atNs, double speed = 1.0);

    struct Estimate {
        int track = 0;
        double trackMs = 0; // ms into the track
        bool playing = false;
        bool known = false; // false before the first report
    };
    // The time heard at `atNs` (not before the last report's time).
    Estimate estimate(std::int64_t atNs);

private:
    double extrapolate(std::int64_t atNs) const;

    bool known_ = false;
    int track_ = 0;
    bool playing_ = false;
    // The estimate is anchorMs_ at anchorNs_, and runs at speed_ from there.
    double anchorMs_ = 0;
    std::int64_t anchorNs_ = 0;
    double speed_ = 1.0;
    double givenMs_ = 0;  // the latest estimate handed out (it never goes back)
};

} // namespace qorv
