#pragma once

#include "disc/AudioSource.h"

#include <cstdint>
#include <string>

namespace qorv {

// A sink for 44.1 kHz 16-bit stereo. Started and stopped from one thread;
// heardFrames() may be called from that thread at any time and never blocks.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Starts pulling from `source` (which must outlive the stop()). Once the
    // source is exhausted the output plays what it holds, then pulls no more.
    virtual bool start(AudioSource& source) = 0;
    // Stops pulling; when it returns, render() is no longer called.
    virtual void stop() = 0;
    // Frames of the current stream that have reached the listener since
    // start(): frames consumed minus the output's latency, never frames merely
    // queued.
    virtual std::int64_t heardFrames() const = 0;
    // Times the device ran out of audio to play (an underflow: a gap in the
    // sound), counted over the output's life.
    virtual std::int64_t underflows() const { return 0; }
    virtual std::string name() const = 0;
};

} // namespace qorv
