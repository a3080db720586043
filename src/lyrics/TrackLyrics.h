#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorv::lyrics {

// One lyric line of a track: its text (key Wn), its start (Tn) and the start
// of each of its characters (Sn-k: when the first k+1 characters turn red).
// Times are frames (1/75 s) from the track's start.
struct LyricLine {
    std::string text; // UTF-8
    std::optional<int> start;
    // One time per character from the first on; characters past the end
    // have no time yet (the first missing Sn-k ends them).
    std::vector<int> charTimes;

    bool operator==(const LyricLine&) const = default;
};

// A track's lyrics as the data file holds them in its track section.
struct TrackLyrics {
    std::string title;     // the track's Title
    std::string discTitle; // the disc section's Title (for the export formats' album tag)
    std::vector<LyricLine> lines;
    // LRC ID tags kept from an import for the export (KeptLrcTags), by name.
    std::map<std::string, std::string> tags;

    // The lines the program shows: those before the first without a start.
    std::size_t timedLineCount() const;
    // True when any line has a start or a character time.
    bool hasTimes() const;
};

// The LRC ID tags an import keeps and an export writes back, each under a
// key of the track section that nothing else reads (the older program reads
// only Title, Wn, Tn and Sn-k): ar (artist), al (album), au (author of the
// words), by (who made the file), length.
struct KeptTag {
    std::string_view name; // the tag, lower case
    std::string_view key;  // its key in the track section
};
inline constexpr std::array<KeptTag, 5> kKeptLrcTags{{
    {"ar", "LrcArtist"},
    {"al", "LrcAlbum"},
    {"au", "LrcAuthor"},
    {"by", "LrcBy"},
    {"length", "LrcLength"},
}};

// When line `n` of the timed lines stops being shown: the next line's start;
// for the last, its last timed character (or its start) plus a hold of 2 s,
// so that the exported formats give it a length.
int LineEnd(const TrackLyrics& lyrics, std::size_t n);

// The section of one track of the disc whose section is `discKey`
// (DiscSections chooses it): TrackSectionOf.
std::string TrackSection(std::string_view discKey, int track);

// Reads a track's lyrics through ReadIniString: lines from W0/T0 on, until
// the first index that has neither; character times up to the line's length.
// A start that is no MM:SS:FF time counts as none.
TrackLyrics ReadTrackLyrics(const std::string& dataFile, std::string_view discKey, int track);

// Characters (code points) of a UTF-8 text, and the text split at them: views
// into `text`, which must outlive them.
std::vector<std::string_view> SplitCharacters(std::string_view text);

// A stored line holds at most 255 bytes, so at most 255 characters of at most
// 4 UTF-8 bytes each: the readers keep no more of a line's text than this,
// and one character more, so that the cut shows.
inline constexpr std::size_t kMostLineBytesKept = 4 * 255;
// The part of a line's text a reader keeps: all of it, or its characters up
// to the first past kMostLineBytesKept bytes.
std::string_view KeptPart(std::string_view text);

} // namespace qorv::lyrics
