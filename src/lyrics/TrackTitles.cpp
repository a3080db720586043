/*
 * Both lookups try the lyrics data file first and turn to the disc's own text only when that gives
 * nothing and a disc is present.
 */
#include "lyrics/TrackTitles.h"

#include "identity/DiscSections.h"
#include "profile/Profile.h"

namespace qorv {

namespace {

bool NoDisc(const std::string& discSection)
{
    // A section made of NULs has a nonzero length, so empty() alone would take it for a disc.
    return discSection.empty() || discSection[0] == '\0';
}

} // namespace

std::string TrackTitles::discTitle(const std::string& discSection) const
{
    std::string stored = ReadIniString(discSection, "Title", "", lyricsPath_);
    if (!stored.empty() || NoDisc(discSection))
        return stored;
    return text_.disc.title;
}

std::string TrackTitles::trackTitle(const std::string& discSection, int track) const
{
    std::string stored = ReadIniString(TrackSectionOf(discSection, track), "Title", "", lyricsPath_);
    // A Title stored as empty counts as none, so the disc's own track title shows instead.
    if (!stored.empty() || NoDisc(discSection))
        return stored;
    return text_.track(track).title;
}

} // namespace qorv
