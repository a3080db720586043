#pragma once

// Shared by qorv-make-demo and qorv-demo-install: what the CD audio device
// sees of a CUE/BIN image, read through the device's own image front end.

#include "disc/CdFormat.h"
#include "disc/ImageDisc.h"
#include "identity/DiscSections.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qorv::demo {

inline constexpr int kFramesPerSecond = cd::kSectorsPerSecond;

// MM:SS:FF of a count of CD frames, written as the device answers it.
inline std::string FramesToMsf(long frames)
{
    return cd::FormatMsf(static_cast<std::int32_t>(frames));
}

struct CueLayout {
    std::vector<long> trackStartLsns; // INDEX 01 of tracks 1..n
    long leadOutLsn = 0;
    // "status cdaudio length": lead-out - first track - 1 frame, as MM:SS:FF.
    std::string discKey() const { return FramesToMsf(leadOutLsn - trackStartLsns.front() - 1); }
    // What chooses the disc's sections in a data file (its ID included).
    DiscIdentity identity;
};

// The table of contents the device reads from the image, or nothing (with
// the reason in `error`) when it cannot open it.
inline std::optional<CueLayout> ReadCueLayout(const std::string& cuePath, std::string& error)
{
    const std::unique_ptr<ImageDisc> disc = ImageDisc::open(cuePath, error);
    if (!disc) {
        error = "cannot open the disc image: " + error;
        return std::nullopt;
    }
    CueLayout layout;
    for (const DiscTrack& track : disc->toc().tracks)
        layout.trackStartLsns.push_back(track.startLsn);
    layout.leadOutLsn = disc->toc().leadoutLsn;
    layout.identity = IdentityOf(disc->toc());
    if (disc->toc().tracks.front().number != 1) {
        error = cuePath + " has no tracks numbered from 1";
        return std::nullopt;
    }
    return layout;
}

} // namespace qorv::demo
