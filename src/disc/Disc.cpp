/*
 * Looks up tracks in a table of contents and checks that such a table can be used. The lookups by
 * position assume that tracks are in rising order of start, each lasting until the next begins;
 * TocProblem is the test of that order, and returns the first fault as text or an empty string.
 */
#include "disc/Disc.h"

#include "disc/CdFormat.h"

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
    // A position before the first track counts as in it, and one past the lead-out as in the last.
    // With starts 0 and 1000, 999 finds the first track and 1000 the second.
    const DiscTrack* found = tracks.empty() ? nullptr : &tracks.front();
    for (const DiscTrack& t : tracks) {
        if (t.startLsn <= lsn)
            found = &t;
    }
    return found;
}

std::string TocProblem(const DiscToc& toc)
{
    if (toc.tracks.empty())
        return "it holds no tracks";
    // Messages show addresses, not LSNs: LSN 0 prints as 00:02:00.
    const auto at = [](std::int32_t lsn) { return " (at " + cd::FormatMsf(lsn + cd::kLeadInSectors) + ")"; };
    for (std::size_t i = 0; i < toc.tracks.size(); ++i) {
        const DiscTrack& t = toc.tracks[i];
        const std::string name = "track " + std::to_string(t.number);
        // Numbers must rise but may skip, and need not begin at 1.
        if (i > 0 && t.number <= toc.tracks[i - 1].number)
            return name + " comes after track " + std::to_string(toc.tracks[i - 1].number);
        if (t.startLsn < 0)
            return name + " starts before the disc";
        if (i > 0 && t.startLsn <= toc.tracks[i - 1].startLsn)
            return name + at(t.startLsn) + " does not start after track " + std::to_string(toc.tracks[i - 1].number)
                + at(toc.tracks[i - 1].startLsn);
        if (t.startLsn >= toc.leadoutLsn)
            return name + at(t.startLsn) + " starts at or past the end of the disc" + at(toc.leadoutLsn);
    }
    // Addresses and the disc key (the length) are times, which end at
    // 99:59:74; the key never passes the last sector's address.
    if (const std::int32_t last = toc.leadoutLsn - 1 + cd::kLeadInSectors; last > cd::kLastTrackTime)
        return "it ends past " + cd::FormatMsf(cd::kLastTrackTime) + at(toc.leadoutLsn - 1)
            + ", the last time a disc's addresses and key can hold";
    return {};
}

const DiscText& Disc::text() const
{
    // Static, so the returned reference stays valid after the call.
    static const DiscText none;
    return none;
}

} // namespace qorv
