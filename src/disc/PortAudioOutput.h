#pragma once

#include "disc/AudioOutput.h"

#include <array>
#include <atomic>
#include <limits>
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

    // When frame 0 of the stream is heard (stream time, s), as the callback
    // last judged it; NaN before its first buffer.
    std::atomic<double> zeroTime_{std::numeric_limits<double>::quiet_NaN()};
    // The callback's recent judgements of it (callback thread only). PortAudio's
    // DAC times through ALSA's PulseAudio plugin come out early by up to a
    // buffer while the plugin's delay settles, never late, and an underrun
    // only ever moves the true time later; so of the judgements made in the
    // last moments, the latest time wins.
    struct ZeroEstimate {
        double at;
        double zero;
    };
    std::array<ZeroEstimate, 256> estimates_{};
    std::size_t estimateCount_ = 0;
    std::size_t estimateNext_ = 0;
    double judgeZeroTime(double currentTime, double zero);
    // Stream time (s) of the first callback, which runs while the stream is
    // started and fills the device's whole buffer at once (callback thread
    // only; NaN before it).
    double firstCallbackTime_ = std::numeric_limits<double>::quiet_NaN();
    // Set once a callback comes well after the first: the device has made
    // room, so it plays. Until then nothing counts as heard, however much
    // stream time passes: a sound server may hold a new stream for a second
    // or more (PulseAudio, through ALSA's pulse plugin, held the first play
    // of a process into a null sink for 1.5 s) while the DAC times of the
    // first buffers claim it plays.
    std::atomic<bool> consuming_{false};
    std::atomic<std::int64_t> pulledFrames_{0};
    std::atomic<bool> completed_{false};
    // Silence still to play after the source's end (callback thread only).
    std::int64_t tailFrames_ = -1;
    static constexpr double kTailPadSeconds = 0.2;
    // The output buffer asked for, at least. ALSA's default device offers
    // about 35 ms, which a busy machine overruns with audible gaps; a CD
    // player needs no low latency, since positions count what is heard.
    static constexpr double kMinLatencySeconds = 0.15;
    // ALSA periods in that buffer (PortAudio's default is 4).
    static constexpr int kPeriods = 16;
};

} // namespace qorv
