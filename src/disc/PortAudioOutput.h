#pragma once

#include "disc/AudioOutput.h"

#include <atomic>
#include <memory>
#include <string>

struct PaStreamParameters;

namespace qorv {

// Sound through PortAudio: ALSA's default device (and PulseAudio or PipeWire
// behind it), or a device chosen by name. The callback copies from the source
// and touches only atomics.
class PortAudioOutput final : public AudioOutput {
public:
    // Null with the reason when PortAudio has no usable output device.
    // `deviceName` empty means the default output; otherwise the first output
    // device whose name contains it.
    static std::unique_ptr<PortAudioOutput> create(const std::string& deviceName, std::string& error);
    ~PortAudioOutput() override;

    bool start(AudioSource& source) override;
    void stop() override;
    std::int64_t heardFrames() const override;
    std::string name() const override { return deviceName_; }

private:
    PortAudioOutput() = default;
    friend struct PortAudioCallback;
    PaStreamParameters parameters() const;
    // Opens and closes a stream; empty, or why the device refuses one.
    std::string probe();
    // Runs on PortAudio's thread: fills one buffer, publishes its timing.
    int fill(std::int16_t* output, unsigned long frames, double dacTime, double currentTime);

    int device_ = -1;
    std::string deviceName_;
    void* stream_ = nullptr;
    AudioSource* source_ = nullptr;
    double latencySeconds_ = 0; // the latency PortAudio reported for the open stream

    // The callback publishes, under a sequence count, when the first frame of
    // its buffer reaches the speaker (stream time, s) and that frame's index.
    std::atomic<unsigned> sequence_{0};
    std::atomic<double> dacTime_{0};
    std::atomic<std::int64_t> dacFrame_{-1};
    std::atomic<std::int64_t> pulledFrames_{0};
    std::atomic<bool> completed_{false};
    // Silence still to play after the source's end (callback thread only).
    std::int64_t tailFrames_ = -1;
    static constexpr double kTailPadSeconds = 0.2;
};

} // namespace qorv
