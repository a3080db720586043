#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qorv {

// A single-producer, single-consumer ring of stereo 16-bit frames. The
// producer (the disc reader) and the consumer (the audio callback) touch only
// two atomics and memory allocated here up front.
class SampleRing {
public:
    // Holds at least `minimumFrames` frames (rounded up to a power of two).
    explicit SampleRing(std::size_t minimumFrames);

    std::size_t capacity() const { return mask_ + 1; }
    std::size_t available() const; // frames ready to read
    std::size_t space() const;     // frames that can be written

    // Producer: copies up to `frames` frames in; returns how many.
    std::size_t write(const std::int16_t* interleaved, std::size_t frames);
    // Consumer: copies up to `frames` frames out; returns how many.
    std::size_t read(std::int16_t* interleaved, std::size_t frames);
    // Frames ever written and ever read: positions in the stream the ring
    // carries, counted from its start.
    std::size_t writeIndex() const { return writeIndex_.load(std::memory_order_acquire); }
    std::size_t readIndex() const { return readIndex_.load(std::memory_order_acquire); }
    // Consumer, or a thread the consumer has handed the reading side to:
    // copies `frames` frames from stream position `from` without consuming
    // them. The frames must have been written, and must not be older than
    // the capacity less what the producer may have overwritten since they
    // were read (the producer only writes into space()).
    void peek(std::size_t from, std::int16_t* interleaved, std::size_t frames) const;
    // Consumer: marks everything before stream position `to` as read.
    void consumeTo(std::size_t to) { readIndex_.store(to, std::memory_order_release); }
    // Empties the ring; only while neither side runs.
    void clear();

private:
    std::vector<std::int16_t> samples_;
    std::size_t mask_;
    std::atomic<std::size_t> readIndex_{0};  // frames ever read
    std::atomic<std::size_t> writeIndex_{0}; // frames ever written
};

} // namespace qorv
