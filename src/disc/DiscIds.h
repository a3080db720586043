#pragma once

#include <string>

namespace qorv {

struct DiscToc;

// The disc's identity as the music databases know it, computed from its table
// of contents alone (libdiscid's discid_put), so a drive, an image and a rip
// laid out as the pressed CD was all get the same IDs.
struct DiscIds {
    std::string musicBrainz; // 28 characters of base64 (A-Z a-z 0-9 . _ -), or empty
    std::string freedb;      // 8 lowercase hexadecimal digits, or empty
    std::string problem;     // why there are no IDs (empty when there are, or when there is no disc)

    bool known() const { return !musicBrainz.empty(); }
};

// The IDs of the disc's audio session: a data track after the last audio
// track (an Enhanced CD) is left out, and the audio session then ends 11,400
// sectors before it, as the databases count it. Empty IDs and a problem when
// the table is one libdiscid refuses; all empty for a disc without tracks.
DiscIds ComputeDiscIds(const DiscToc& toc);

// Whether `text` has the form of a MusicBrainz disc ID (28 characters of its
// alphabet, ending in '-' padding or not).
bool IsMusicBrainzDiscId(const std::string& text);

// The disc's page at MusicBrainz.
std::string MusicBrainzDiscPage(const std::string& musicBrainzId);

} // namespace qorv
