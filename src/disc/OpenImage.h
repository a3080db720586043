#pragma once

#include "disc/Disc.h"

#include <memory>
#include <string>

namespace qorv {

// The disc of an image file: .cue and .toc sheets through ImageDisc (BIN,
// raw and audio files), anything else (.nrg) through libcdio. Null with the
// reason.
std::shared_ptr<Disc> OpenImageDisc(const std::string& path, std::string& reason);

} // namespace qorv
