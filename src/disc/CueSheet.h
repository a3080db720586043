#pragma once

#include <set>
#include <string>

namespace qorv {

// What libcdio does not tell about a cue sheet: which tracks come from a
// FILE of type MOTOROLA, whose 16-bit samples are big-endian. libcdio hands
// out their bytes as they are in the file.
std::set<int> BigEndianTracksOfCue(const std::string& cuePath);

// The same for a cdrdao .toc: its raw audio files hold big-endian samples
// (cdrdao's byte order; only WAVE files are little-endian), which libcdio
// also hands out unchanged.
std::set<int> BigEndianTracksOfToc(const std::string& tocPath);

// libcdio looks for a .toc's files from the current directory, not from the
// .toc's own: the .toc's text with every relative file name made absolute
// from `tocPath`'s folder. Empty when a name cannot be rewritten safely.
std::string TocWithAbsoluteFiles(const std::string& tocPath);

} // namespace qorv
