#pragma once

// Shared by qorv-make-demo and qorv-demo-install: what libcdio, and so the
// CD audio device, sees of a CUE/BIN image.

#include "disc/CdFormat.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>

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
};

// libcdio's own handler ends the process on an error message; this one
// keeps the last error for ours.
inline std::string& LastCdioError()
{
    static std::string message;
    return message;
}

inline void KeepCdioError(cdio_log_level_t level, const char* message)
{
    if (level >= CDIO_LOG_ERROR && message != nullptr)
        LastCdioError() = message;
}

// The table of contents libcdio reads from the image, or nothing (with the
// reason in `error`) when it cannot open it.
inline std::optional<CueLayout> ReadCueLayout(const std::string& cuePath, std::string& error)
{
    cdio_log_set_handler(KeepCdioError);
    LastCdioError().clear();
    CdIo_t* cd = cdio_open_cue(cuePath.c_str());
    if (cd == nullptr) {
        error = "cannot open the disc image " + cuePath +
                (LastCdioError().empty() ? std::string() : " (" + LastCdioError() + ")");
        return std::nullopt;
    }
    CueLayout layout;
    const track_t first = cdio_get_first_track_num(cd);
    const track_t count = cdio_get_num_tracks(cd);
    if (first != 1 || count == 0 || count == CDIO_INVALID_TRACK)
        error = cuePath + " has no tracks numbered from 1";
    for (track_t t = 1; error.empty() && t <= count; ++t) {
        const lsn_t lsn = cdio_get_track_lsn(cd, t);
        if (lsn == CDIO_INVALID_LSN)
            error = cuePath + ": track " + std::to_string(t) + " has no start";
        layout.trackStartLsns.push_back(lsn);
    }
    layout.leadOutLsn = cdio_get_track_lsn(cd, CDIO_CDROM_LEADOUT_TRACK);
    if (error.empty() && (layout.leadOutLsn == CDIO_INVALID_LSN || layout.leadOutLsn <= layout.trackStartLsns.back()))
        error = cuePath + " has no lead-out after its last track";
    cdio_destroy(cd);
    if (!error.empty())
        return std::nullopt;
    return layout;
}

} // namespace qorv::demo
