#pragma once

#include "disc/Disc.h"

#include <memory>
#include <string>

namespace qorv {

// The disc of an image file: .cue and .toc sheets through ImageDisc (BIN,
// raw and audio files), .nrg through libcdio; for any other file, the sheet
// of the same name beside it (album.cue for album.bin). Null with the reason.
std::shared_ptr<Disc> OpenImageDisc(const std::string& path, std::string& reason);

} // namespace qorv
