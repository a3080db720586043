#pragma once

#include "disc/Tempo.h"

namespace qorv {

// The speed and key of playback, beside the command strings: the device that
// plays the disc offers it (MciDevice::tempoControl), the window sets it.
class TempoControl {
public:
    virtual ~TempoControl() = default;
    virtual void setTempo(Tempo tempo) = 0;
    virtual Tempo tempo() const = 0;
};

} // namespace qorv
