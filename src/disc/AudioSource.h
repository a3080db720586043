#pragma once

#include <cstddef>
#include <cstdint>

namespace qorv {

// What an AudioOutput pulls from. render() runs on the output's thread (for a
// sound card, its real-time callback): it must not block, lock or allocate.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Fills all `frames` stereo frames of `interleaved`, with silence where it
    // has nothing to give.
    virtual void render(std::int16_t* interleaved, std::size_t frames) = 0;
    // True once every frame the source will ever have has been rendered.
    virtual bool exhausted() const = 0;
};

} // namespace qorv
