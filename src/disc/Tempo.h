#pragma once

#include <cmath>

namespace qorv {

// How fast and in which key the disc is played. Speed scales time only (the
// pitch stays); semitones shift the pitch only (the duration stays).
struct Tempo {
    double speed = 1.0;
    int semitones = 0;

    static constexpr double kSpeeds[] = {0.5, 0.75, 1.0};
    static constexpr int kMinSemitones = -6;
    static constexpr int kMaxSemitones = 6;

    // As recorded: the disc's own samples, with no processing at all.
    bool plain() const { return speed == 1.0 && semitones == 0; }
    // Output duration over input duration, and output frequency over input.
    double timeRatio() const { return 1.0 / speed; }
    double pitchScale() const { return std::pow(2.0, semitones / 12.0); }

    bool operator==(const Tempo&) const = default;
};

// `tempo` with its speed the nearest offered one and its key in range.
Tempo ValidTempo(Tempo tempo);

} // namespace qorv
