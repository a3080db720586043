/*
 * Passes stereo frames between two threads without a lock. Both indices count frames from the
 * start and do not wrap at the capacity; masking turns them into slots. Each side stores its own
 * index only after its copy is done, so the other side never sees frames or space that are not
 * ready.
 */
#include "disc/SampleRing.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qorv {

// A minimum of 1000 frames becomes 1024, held as 2048 samples with a mask of 1023.
SampleRing::SampleRing(std::size_t minimumFrames)
    : samples_(std::bit_ceil(std::max<std::size_t>(minimumFrames, 2)) * 2)
    , mask_(samples_.size() / 2 - 1)
{
}

std::size_t SampleRing::available() const
{
    return writeIndex_.load(std::memory_order_acquire) - readIndex_.load(std::memory_order_acquire);
}

std::size_t SampleRing::space() const
{
    return capacity() - available();
}

std::size_t SampleRing::write(const std::int16_t* interleaved, std::size_t frames)
{
    const std::size_t w = writeIndex_.load(std::memory_order_relaxed);
    const std::size_t r = readIndex_.load(std::memory_order_acquire);
    // With 1024 slots, w at 1030 and r at 1000, 30 frames are waiting and 994 fit.
    const std::size_t n = std::min(frames, capacity() - (w - r));
    const std::size_t at = w & mask_;
    // The copy splits at the buffer's end: 100 frames from slot 1000 of 1024 go as 24 there and 76
    // from slot 0.
    const std::size_t first = std::min(n, capacity() - at);
    std::memcpy(&samples_[at * 2], interleaved, first * 2 * sizeof(std::int16_t));
    std::memcpy(samples_.data(), interleaved + first * 2, (n - first) * 2 * sizeof(std::int16_t));
    writeIndex_.store(w + n, std::memory_order_release);
    return n;
}

std::size_t SampleRing::read(std::int16_t* interleaved, std::size_t frames)
{
    const std::size_t r = readIndex_.load(std::memory_order_relaxed);
    const std::size_t w = writeIndex_.load(std::memory_order_acquire);
    const std::size_t n = std::min(frames, w - r);
    const std::size_t at = r & mask_;
    const std::size_t first = std::min(n, capacity() - at);
    std::memcpy(interleaved, &samples_[at * 2], first * 2 * sizeof(std::int16_t));
    std::memcpy(interleaved + first * 2, samples_.data(), (n - first) * 2 * sizeof(std::int16_t));
    readIndex_.store(r + n, std::memory_order_release);
    return n;
}

void SampleRing::peek(std::size_t from, std::int16_t* interleaved, std::size_t frames) const
{
    const std::size_t at = from & mask_;
    const std::size_t first = std::min(frames, capacity() - at);
    std::memcpy(interleaved, &samples_[at * 2], first * 2 * sizeof(std::int16_t));
    std::memcpy(interleaved + first * 2, samples_.data(), (frames - first) * 2 * sizeof(std::int16_t));
}

void SampleRing::clear()
{
    readIndex_.store(0, std::memory_order_relaxed);
    writeIndex_.store(0, std::memory_order_release);
}

} // namespace qorv
