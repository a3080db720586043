#pragma once

#include "disc/AudioOutput.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

struct PaStreamParameters;

namespace qorv {

// Sound through PortAudio: ALSA's default device (and PulseAudio or PipeWire
// behind it), or a device chosen by name. The callback copies from the source
// and touches only atomics and memory of its own.
//
// One stream serves every play: a play while the stream runs (a jump, or a
// play soon after a stop) hands the callback the new source, which it takes
// at its next buffer, so the new sound follows what the device already holds
// (the stream's latency) instead of waiting for a new stream to start: a
// sound server may hold a new stream on an idle sink for a second and more
// (PulseAudio's null sink held every new stream 1.5 to 2 s, whatever its
// buffer, as it does pacat's), while a stream it is already playing takes
// new audio at once. Stopped, the stream plays silence for kIdleSeconds and
// then ends itself, so an idle program leaves the device idle.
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
    std::int64_t underflows() const override { return underflows_.load(std::memory_order_relaxed); }
    std::string name() const override { return deviceName_; }

    // Seconds of silence a stopped stream plays before it ends itself.
    static constexpr double kIdleSeconds = 10.0;

private:
    PortAudioOutput() = default;
    friend struct PortAudioCallback;
    PaStreamParameters parameters() const;
    // Opens and starts the stream, playing what is wanted; empty, or why
    // the device refuses a stream.
    std::string openStream();
    void closeStream();
    // Runs on PortAudio's thread: fills one buffer, publishes its timing.
    int fill(std::int16_t* output, unsigned long frames, double dacTime, double currentTime, bool underflow);
    int fillBuffer(std::int16_t* output, unsigned long frames, double dacTime, double currentTime, bool underflow);
    // The callback's side of a change of source (callback thread only).
    void takeWantedSource();

    int device_ = -1;
    std::string deviceName_;
    void* stream_ = nullptr;
    double latencySeconds_ = 0; // the latency PortAudio reported for the open stream

    // The source the command thread wants played (null: silence), numbered;
    // the callback takes it at its next buffer and then publishes the number
    // it plays. Numbers start at 1; kNoGeneration makes a new stream's first
    // callback take whatever is wanted.
    static constexpr std::uint64_t kNoGeneration = 0;
    std::atomic<AudioSource*> wantedSource_{nullptr};
    std::atomic<std::uint64_t> wantedGeneration_{kNoGeneration};
    std::atomic<std::uint64_t> playingGeneration_{kNoGeneration};
    // Callback thread only: what it plays now.
    AudioSource* source_ = nullptr;
    std::uint64_t generation_ = kNoGeneration;
    bool sourceDone_ = false;     // the source and its tail have played
    long idleFrames_ = 0;         // silence played in a row with nothing to play
    long streamCallbacks_ = 0;    // callbacks of this stream so far
    // Set by the callback when it ends an idle stream.
    std::atomic<bool> idleEnded_{false};
    // Set while a callback runs: stop() waits only for one that is under
    // way (a stream the server holds does not call back at all).
    std::atomic<bool> inCallback_{false};

    // When frame 0 of the source being played is heard (stream time, s), as
    // the callback last judged it; NaN before its first buffer.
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
    // Stream time (s) of the stream's first callback, which runs while the
    // stream is started and fills the device's whole buffer at once
    // (callback thread only).
    double firstCallbackTime_ = 0;
    // Set once a callback comes well after the first: the device has made
    // room, so it plays. Until then nothing counts as heard, however much
    // stream time passes: a sound server may hold a new stream for a second
    // or more while the DAC times of the first buffers claim it plays.
    std::atomic<bool> consuming_{false};
    std::atomic<std::int64_t> pulledFrames_{0};
    std::atomic<bool> completed_{false};
    // Output underflows PortAudio reported, over every stream.
    std::atomic<std::int64_t> underflows_{0};
    // Silence still to play after the source's end (callback thread only).
    std::int64_t tailFrames_ = -1;
    static constexpr double kTailPadSeconds = 0.2;
    // How long stop() waits for the callback to let go of the source before
    // it ends the stream instead.
    static constexpr double kStopWaitSeconds = 0.25;
    // The output buffer asked for, at least: what the device holds when a
    // jump comes, so the new sound is heard this long after it. ALSA's
    // default device offers about 35 ms, which a busy machine overruns.
    static constexpr double kMinLatencySeconds = 0.06;
    // ALSA periods in that buffer (PortAudio's default is 4): the device
    // asks for audio every few milliseconds, so a new source is taken, and
    // the first request after a new stream's initial fill is seen, soon.
    static constexpr int kPeriods = 8;
};

} // namespace qorv
