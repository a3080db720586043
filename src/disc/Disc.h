#pragma once

#include "disc/DiscText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qorv {

struct DiscTrack {
    int number = 0;
    std::int32_t startLsn = 0; // INDEX 01
    bool audio = true;
};

// A disc's table of contents: tracks in order, then the lead-out.
struct DiscToc {
    std::vector<DiscTrack> tracks;
    std::int32_t leadoutLsn = 0;

    int lastTrack() const { return tracks.empty() ? 0 : tracks.back().number; }
    // What "status cdaudio length" answers, and so the disc key: the lead-out
    // minus the first track's start, minus one sector.
    std::int32_t lengthSectors() const { return tracks.empty() ? 0 : leadoutLsn - tracks.front().startLsn - 1; }
    // The track numbered `number`, or nullptr.
    const DiscTrack* track(int number) const;
    // One past the last sector of the track at `index` in `tracks`.
    std::int32_t endLsn(std::size_t index) const;
    // The track whose INDEX 01 is the last one at or before `lsn`: a pregap
    // (INDEX 00) belongs to the end of the track before it.
    const DiscTrack* trackAt(std::int32_t lsn) const;
};

// Empty when the tracks are numbered upwards, start at LSN 0 or later, each
// strictly after the one before, and all below the lead-out, on a disc
// whose last sector's address is 99:59:74 at most (so its key, the length,
// is a track time); otherwise what is wrong, naming the first track at fault.
std::string TocProblem(const DiscToc& toc);

// A disc that can be played: its table of contents and its raw audio sectors.
class Disc {
public:
    virtual ~Disc() = default;
    virtual const DiscToc& toc() const = 0;
    // Reads `count` sectors from `lsn` into `samples` (count × 588 stereo
    // frames, interleaved left/right, host byte order). May block on I/O.
    virtual bool readSectors(std::int32_t lsn, int count, std::int16_t* samples) = 0;
    // Whether the disc is still there (the image file exists, the drive has
    // not reported a media change). May block on I/O.
    virtual bool present() = 0;
    // The titles the disc carries (CD-Text, or a sheet's TITLE lines).
    virtual const DiscText& text() const;
};

} // namespace qorv
