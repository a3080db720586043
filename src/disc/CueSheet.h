#pragma once

#include <set>
#include <string>

namespace qorv {

// What libcdio does not tell about a cue sheet: which tracks come from a
// FILE of type MOTOROLA, whose 16-bit samples are big-endian. libcdio hands
// out their bytes as they are in the file.
std::set<int> BigEndianTracksOfCue(const std::string& cuePath);

} // namespace qorv
