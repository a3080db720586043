#pragma once

#include "disc/AudioOutput.h"

#include <functional>
#include <future>
#include <memory>

namespace qorv {

// An output that is made on a thread of its own while the program starts.
// Opening PortAudio probes every ALSA and JACK device, which takes tens of
// milliseconds on a quiet machine and more on a desktop, and the window
// should not wait for that before it first shows. The first start() waits
// for the output; before it, nothing plays and nothing is heard.
class DeferredOutput final : public AudioOutput {
public:
    using Maker = std::function<std::unique_ptr<AudioOutput>()>;

    // `make` runs on another thread and must never return null.
    explicit DeferredOutput(Maker make);
    ~DeferredOutput() override;

    bool start(AudioSource& source) override;
    void stop() override;
    std::int64_t heardFrames() const override;
    std::int64_t underflows() const override;
    std::string name() const override;

private:
    AudioOutput& output() const; // waits for the maker the first time

    mutable std::future<std::unique_ptr<AudioOutput>> making_;
    mutable std::unique_ptr<AudioOutput> output_;
};

} // namespace qorv
