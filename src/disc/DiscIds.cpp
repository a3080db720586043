#include "disc/DiscIds.h"

#include "disc/CdFormat.h"
#include "disc/Disc.h"

#include <discid/discid.h>

#include <limits>
#include <memory>

namespace qorv {

namespace {

// Sectors between the audio session's lead-out and the data session's first
// track on a multisession disc: lead-out, lead-in and pregap of the second
// session (6,750 + 4,500 + 150).
constexpr std::int32_t kSessionGapSectors = 11400;

} // namespace

DiscIds ComputeDiscIds(const DiscToc& toc)
{
    DiscIds ids;
    if (toc.tracks.empty())
        return ids;

    // The audio session: every track up to the last audio one.
    std::size_t end = toc.tracks.size();
    while (end > 0 && !toc.tracks[end - 1].audio)
        --end;
    if (end == 0) {
        ids.problem = "the disc has no audio track";
        return ids;
    }
    const std::int32_t leadout =
        end == toc.tracks.size() ? toc.leadoutLsn : toc.tracks[end].startLsn - kSessionGapSectors;

    const int first = toc.tracks.front().number;
    const int last = toc.tracks[end - 1].number;
    if (first < 1 || last > 99 || last - first + 1 != static_cast<int>(end)) {
        ids.problem = "the tracks are not numbered 1 to 99 without a gap";
        return ids;
    }
    // libdiscid takes int offsets; a lead-out past them is past any disc,
    // and the sum must not overflow.
    if (static_cast<std::int64_t>(leadout) + cd::kLeadInSectors > std::numeric_limits<int>::max()) {
        ids.problem = "the lead-out lies beyond what a CD holds";
        return ids;
    }
    int offsets[100] = {};
    offsets[0] = leadout + cd::kLeadInSectors;
    for (std::size_t i = 0; i < end; ++i)
        offsets[toc.tracks[i].number] = toc.tracks[i].startLsn + cd::kLeadInSectors;

    const std::unique_ptr<DiscId, decltype(&discid_free)> handle(discid_new(), &discid_free);
    if (!handle) {
        ids.problem = "libdiscid could not start";
        return ids;
    }
    if (!discid_put(handle.get(), first, last, offsets)) {
        ids.problem = std::string("libdiscid refuses the table of contents: ") + discid_get_error_msg(handle.get());
        return ids;
    }
    ids.musicBrainz = discid_get_id(handle.get());
    ids.freedb = discid_get_freedb_id(handle.get());
    if (!IsMusicBrainzDiscId(ids.musicBrainz)) { // never seen; kept out of section names all the same
        ids = {};
        ids.problem = "libdiscid gave an ID of an unknown form";
    }
    return ids;
}

bool IsMusicBrainzDiscId(const std::string& text)
{
    if (text.size() != 28)
        return false;
    for (const char c : text) {
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                              c == '_' || c == '-';
        if (!alphabet)
            return false;
    }
    return true;
}

std::string MusicBrainzDiscPage(const std::string& musicBrainzId)
{
    return "https://musicbrainz.org/cdtoc/" + musicBrainzId;
}

} // namespace qorv
