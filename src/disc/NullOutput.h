#pragma once

#include "disc/AudioOutput.h"
#include "disc/Clock.h"

#include <atomic>
#include <thread>
#include <vector>

namespace qorv {

// No sound: consumes the source at real time by a clock, so the position
// still moves (and the lyrics run) on a machine with no sound output.
class NullOutput final : public AudioOutput {
public:
    enum class Pumping {
        Thread, // a thread calls pump() every few milliseconds
        Manual, // the owner calls pump() (tests, with a hand-driven clock)
    };

    NullOutput(const Clock& clock, Pumping pumping);
    ~NullOutput() override;

    bool start(AudioSource& source) override;
    void stop() override;
    std::int64_t heardFrames() const override;
    std::string name() const override { return "none"; }

    // Pulls every frame that is due by the clock.
    void pump();

private:
    const Clock& clock_;
    const Pumping pumping_;
    AudioSource* source_ = nullptr;
    std::int64_t startNs_ = 0;
    bool drained_ = false;
    std::atomic<std::int64_t> pulledFrames_{0};
    std::atomic<bool> running_{false};
    std::vector<std::int16_t> scratch_;
    std::thread thread_;
};

} // namespace qorv
