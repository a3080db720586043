/*
 * Builds a text report from a disc's table of contents, with the computed IDs and the disc's own
 * titles ahead of the track table and the lead-out after it.
 */
#include "disc/DiscInfo.h"

#include "disc/CdFormat.h"
#include "disc/Disc.h"
#include "disc/DiscIds.h"

#include <cstdio>

namespace qorv {

namespace {

// Each part brings its own two leading spaces, so callers append the result directly; with neither
// part it is empty.
std::string textOf(const DiscText::Entry& entry)
{
    std::string out;
    if (!entry.title.empty())
        out += "  title \"" + entry.title + "\"";
    if (!entry.performer.empty())
        out += "  performer \"" + entry.performer + "\"";
    return out;
}

} // namespace

std::string DescribeDisc(const Disc& disc)
{
    const DiscToc& toc = disc.toc();
    std::string out = "disc key " + cd::FormatMsf(toc.lengthSectors()) + "\n";
    const DiscIds ids = ComputeDiscIds(toc);
    if (ids.known())
        out += "musicbrainz id " + ids.musicBrainz + "\nfreedb id " + ids.freedb + "\n";
    else
        out += "disc id unknown: " + ids.problem + "\n";
    if (const std::string text = textOf(disc.text().disc); !text.empty())
        out += "disc" + text + "\n";
    out += "track  kind   start     length\n";
    for (std::size_t i = 0; i < toc.tracks.size(); ++i) {
        const DiscTrack& t = toc.tracks[i];
        char line[96];
        // The start is an address and takes the lead-in; the length is a difference and does not.
        // Titles stay out of `line`, where snprintf would cut long ones.
        std::snprintf(line, sizeof line, "%5d  %-5s  %s  %s", t.number, t.audio ? "audio" : "data",
            cd::FormatMsf(t.startLsn + cd::kLeadInSectors).c_str(), cd::FormatMsf(toc.endLsn(i) - t.startLsn).c_str());
        out += line + textOf(disc.text().track(t.number)) + "\n";
    }
    out += "lead-out      " + cd::FormatMsf(toc.leadoutLsn + cd::kLeadInSectors) + "\n";
    return out;
}

} // namespace qorv
