#pragma once

#include <string>
#include <vector>

namespace qorv {

// The titles a disc carries: CD-Text from a drive, or the TITLE and PERFORMER
// lines of a sheet. All texts UTF-8; empty when the disc does not say.
struct DiscText {
    struct Entry {
        std::string title;
        std::string performer;
    };
    Entry disc;
    // tracks[i] is the track numbered i + 1.
    std::vector<Entry> tracks;

    bool empty() const;
    // The entry of track `number`, or an empty one.
    const Entry& track(int number) const;
};

// A title as a sheet stores it, to UTF-8: well-formed UTF-8 is taken as it
// is, anything else in `codePage` (the one that found the sheet's files),
// else as Shift_JIS (CP932), the code page of Japanese sheets.
std::string SheetTextToUtf8(const std::string& bytes, const std::string& codePage = {});

} // namespace qorv
