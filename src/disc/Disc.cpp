#include "disc/Disc.h"

namespace qorv {

const DiscTrack* DiscToc::track(int number) const
{
    for (const DiscTrack& t : tracks) {
        if (t.number == number)
            return &t;
    }
    return nullptr;
}

std::int32_t DiscToc::endLsn(std::size_t index) const
{
    return index + 1 < tracks.size() ? tracks[index + 1].startLsn : leadoutLsn;
}

const DiscTrack* DiscToc::trackAt(std::int32_t lsn) const
{
    const DiscTrack* found = tracks.empty() ? nullptr : &tracks.front();
    for (const DiscTrack& t : tracks) {
        if (t.startLsn <= lsn)
            found = &t;
    }
    return found;
}

} // namespace qorv
