#include "view/HeardTime.h"

#include <algorithm>

namespace qorv {

double HeardTime::extrapolate(std::int64_t atNs) const
{
    if (!playing_)
        return anchorMs_;
    return anchorMs_ + speed_ * static_cast<double>(atNs - anchorNs_) / 1e6;
}

void HeardTime::report(int track, std::int32_t trackSectors, bool playing, std::int64_t atNs, double speed)
{
    const double sectorMs = static_cast<double>(trackSectors) * kSectorMs;
    const double predicted = known_ ? extrapolate(atNs) : 0;
    const bool jump = !known_ || track != track_ || sectorMs < predicted - kJumpMs || sectorMs > predicted + kJumpMs;
    if (jump) {
        // Nothing known of where inside the sector the sound is: its start,
        // so the first colour change is never early.
        track_ = track;
        anchorMs_ = sectorMs;
        anchorNs_ = atNs;
        givenMs_ = sectorMs;
        playing_ = playing;
        speed_ = speed;
        known_ = true;
        return;
    }
    // The sound heard now lies in [sectorMs, sectorMs + one sector). A
    // prediction below that range means the sector has only just begun: the
    // anchor moves up to its start. One above it is ahead of the sound: the
    // anchor moves back to the sector's end (what was handed out stays,
    // and the estimate waits there until the sound has caught up).
    double at = std::clamp(predicted, sectorMs, sectorMs + kSectorMs);
    if (!playing)
        at = std::max(at, givenMs_); // held where it was shown, never back
    anchorMs_ = at;
    anchorNs_ = atNs;
    playing_ = playing;
    speed_ = speed; // from here on: what ran until now ran at the speed before
}

HeardTime::Estimate HeardTime::estimate(std::int64_t atNs)
{
    Estimate e;
    e.known = known_;
    if (!known_)
        return e;
    givenMs_ = std::max(givenMs_, extrapolate(atNs));
    e.track = track_;
    e.trackMs = givenMs_;
    e.playing = playing_;
    return e;
}

} // namespace qorv
