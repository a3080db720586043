#pragma once

#include "disc/DiscProblem.h"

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

// Why a cue sheet that libcdio refused cannot be played, where the sheet
// shows it: a FILE it names that does not exist (ImageFileMissing), or a
// binary file that ends before an INDEX the sheet places in it or in the
// middle of a sector (ImageShort). Kind::None when the sheet shows neither.
DiscProblem DiagnoseCueSheet(const std::string& cuePath);

} // namespace qorv
