#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qorv {

struct DiscToc;

// What the data file needs to know of a disc to find its sections.
struct DiscIdentity {
    std::string lengthKey;   // "MM:SS:FF" as "status cdaudio length" answers (up to a NUL)
    std::string musicBrainz; // the disc's MusicBrainz ID; empty when it cannot be computed
    int trackCount = 0;      // how many track sections an old file may hold
};

// The sections of the lyrics data file that hold one disc: `disc` for its
// title (and its DiscId), track(n) for track n.
//
// A disc is named by its length key, "[01:12:53]" and "[01:12:53-1]", which
// the older program reads; the section records the disc it belongs to as
// DiscId=<MusicBrainz ID>. Another disc of the same length gets sections of
// its own, "[01:12:53 <first 8 characters of its ID>]" and
// "[01:12:53 <id8>-1]" (the whole ID should even those be another disc's);
// the older program ignores them and goes on reading the first disc as before.
struct DiscSections {
    std::string disc;        // the disc's section
    std::string lengthKey;   // its length key (the plain section; 8 NULs without a disc)
    std::string musicBrainz; // its ID, empty when unknown

    std::string track(int number) const;
    // Whether the disc uses the plain length key, the section the older program reads.
    bool plain() const { return disc == lengthKey; }
};

// A disc's identity from its table of contents, as the device gives it: the
// length key as "status cdaudio length" answers, the MusicBrainz ID when it
// can be computed (`problem` says why not), the number of tracks.
DiscIdentity IdentityOf(const DiscToc& toc, std::string* problem = nullptr);

// Whether a command-line word names a disc: a length key MM:SS:FF or a
// MusicBrainz ID (anything else, a track number, a folder, is not one).
bool IsDiscKeyForm(const std::string& word);

// "<disc section>-<track>": the one spelling of a track's section.
std::string TrackSectionOf(std::string_view discSection, int track);

// The one rule that chooses a disc's sections in `dataFile`:
// - without an ID, the plain length key, as always;
// - the first of the plain key, "<key> <id8>" and "<key> <id>" whose DiscId is
//   this disc's;
// - else the first of them that no disc has claimed (no DiscId): the plain
//   key for the first disc of a length, an old file's section included.
// Only reads.
DiscSections ChooseDiscSections(const std::string& dataFile, const DiscIdentity& disc);

// The sections of the disc whose MusicBrainz ID is `musicBrainz`, found by
// the DiscId a section of `dataFile` records (its length from that
// section's name), chosen by the rule above; nothing when no section records it.
std::optional<DiscSections> FindDiscSectionsById(const std::string& dataFile, const std::string& musicBrainz);

// Chooses, and when the chosen section holds an old file's data without a
// DiscId, takes it for this disc by writing its DiscId: the first disc of
// that length that opens the file keeps it. Returns the sections either way
// (a failed save is reported as for any write of the file).
DiscSections OpenDiscSections(const std::string& dataFile, const DiscIdentity& disc);

// Writes DiscId into the disc's section unless it is there already: called
// before a disc's titles or lyrics are saved. True when nothing needed
// writing or the write succeeded.
bool ClaimDiscSections(const DiscSections& sections, const std::string& dataFile);

// Whether the disc holds a section that another disc may own: the plain key
// with data, with a known ID (only then can it have sections of its own).
bool CanGiveAwaySections(const DiscSections& sections, const std::string& dataFile, int trackCount);

// Gives the disc's plain section to another disc: its DiscId becomes
// `newOwner` (a MusicBrainz ID), or goes when `newOwner` is empty, so the
// next disc of that length to open the file takes it; every other line of it
// stays as it was. This disc then claims empty sections of its own, which it
// returns. On a failed save, `error` says why and the sections stay as they were.
DiscSections GiveAwaySections(const DiscSections& sections, const std::string& dataFile, const std::string& newOwner,
                              std::string& error);

} // namespace qorv
