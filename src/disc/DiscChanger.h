#pragma once

#include "disc/Disc.h"

#include <functional>
#include <memory>
#include <string>

namespace qorv {

// Another disc in the same device, beside the command strings: the device
// that plays the disc offers it (MciDevice::discChanger), the window's open
// commands use it once the new disc has been read.
class DiscChanger {
public:
    // Opens the disc again after it was lost; null with the reason.
    using DiscOpener = std::function<std::shared_ptr<Disc>(std::string& reason)>;

    virtual ~DiscChanger() = default;
    // Stops and plays `disc` (not null) from now on, from the start of its
    // first track; `opener` looks for it again when it is lost. The sound
    // output, the time format and the tempo stay as they are.
    virtual void changeDisc(std::shared_ptr<Disc> disc, DiscOpener opener) = 0;
};

} // namespace qorv
