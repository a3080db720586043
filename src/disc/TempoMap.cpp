/*
 * Translates positions between output and disc through linear pieces. A new piece is written into
 * the slot beyond the count, and readers meet it only after commit() raises that count.
 */
#include "disc/TempoMap.h"

#include <cmath>

namespace qorv {

bool TempoMap::prepare(const Piece& piece)
{
    const std::size_t n = count_.load(std::memory_order_acquire);
    if (n >= kCapacity)
        return false;
    pieces_[n] = piece;
    return true;
}

double TempoMap::discFrame(std::int64_t output) const
{
    const std::size_t n = count_.load(std::memory_order_acquire);
    std::size_t i = n - 1;
    while (i > 0 && pieces_[i].output > output)
        --i;
    const Piece& p = pieces_[i];
    return p.disc + static_cast<double>(output - p.output) * p.rate;
}

std::int64_t TempoMap::outputFrame(double disc) const
{
    const Piece p = last();
    // With a last piece at output 1000, disc 500 and rate 0.5, disc frame 600 maps to 1200.
    return p.output + static_cast<std::int64_t>(std::llround((disc - p.disc) / p.rate));
}

} // namespace qorv
