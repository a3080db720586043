#pragma once

#include "disc/Tempo.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace RubberBand {
class RubberBandStretcher;
}

namespace qorv {

// Rubber Band's R3 ("finer") engine in real-time mode on 44.1 kHz 16-bit
// stereo, with the start padding and start delay handled here: after
// prime(), output frame n carries input frame n (scaled by the speed), so
// the caller maps positions by the speed alone.
class TempoStretcher {
public:
    explicit TempoStretcher(Tempo tempo);
    ~TempoStretcher();
    TempoStretcher(const TempoStretcher&) = delete;
    TempoStretcher& operator=(const TempoStretcher&) = delete;

    // Input frames to feed before the first true one; prime() takes them.
    std::size_t startPad() const;
    // Feeds the `startPad()` frames that precede the first true input (the
    // audio before it where there is some, else silence).
    void prime(const std::int16_t* interleaved);

    // Changes speed and key from the next block on, smoothly.
    void setTempo(Tempo tempo);

    // Input frames the stretcher needs before it can give more output.
    std::size_t inputWanted() const;
    // `last`: no input follows; what the stretcher holds comes out.
    void feed(const std::int16_t* interleaved, std::size_t frames, bool last);
    // Output frames ready, and taking them.
    std::size_t ready() const;
    std::size_t take(std::int16_t* interleaved, std::size_t frames);
    // True once `last` input was fed and every output frame taken.
    bool finished() const;

private:
    void process(std::size_t frames, bool last);
    void dropStartDelay();

    std::unique_ptr<RubberBand::RubberBandStretcher> rubberBand_;
    std::vector<float> left_;
    std::vector<float> right_;
    std::size_t toDiscard_ = 0;
    bool lastFed_ = false;
};

} // namespace qorv
