#pragma once

#include <string>

namespace qorv {

class Disc;

// What a disc carries, as lines of text: its disc key, its MusicBrainz and
// FreeDB IDs (or why they cannot be computed), each track's number,
// kind, start (MM:SS:FF with the lead-in, as the device's MSF positions),
// length and CD-Text, the lead-out, and the disc's own CD-Text.
std::string DescribeDisc(const Disc& disc);

} // namespace qorv
