#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace qorv {

// Where each frame handed to the output came from on the disc, while the
// speed changes during one play: a list of pieces, each a run of output
// frames from `output` on that carries disc frames from `disc` on at `rate`
// disc frames per output frame (1 for the disc's own samples, the speed
// while stretched). One thread at a time appends (the stage prepares a
// piece and whoever makes it take effect commits it); any thread reads.
class TempoMap {
public:
    struct Piece {
        std::int64_t output = 0;
        double disc = 0.0;
        double rate = 1.0;
    };
    static constexpr std::size_t kCapacity = 1024;

    TempoMap() { pieces_[0] = Piece{}; }
    // Before anyone reads it: the play starts at `rate` disc frames per
    // output frame.
    void startAt(double rate) { pieces_[0].rate = rate; }

    // Prepares the next piece without making it count; false when full.
    bool prepare(const Piece& piece);
    // Makes the prepared piece count.
    void commit() { count_.fetch_add(1, std::memory_order_acq_rel); }
    // The last piece that counts.
    Piece last() const { return pieces_[count_.load(std::memory_order_acquire) - 1]; }

    // The disc frame (in the stream of the play, fractional) carried by
    // output frame `output`.
    double discFrame(std::int64_t output) const;
    // The output frame that carries disc frame `disc` under the last piece.
    std::int64_t outputFrame(double disc) const;

private:
    std::array<Piece, kCapacity> pieces_;
    std::atomic<std::size_t> count_{1};
};

} // namespace qorv
