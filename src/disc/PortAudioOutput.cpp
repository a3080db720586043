#include "disc/PortAudioOutput.h"

#include "disc/CdFormat.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <pa_linux_alsa.h>
#include <portaudio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

namespace qorv {

namespace {

// ALSA and JACK print their probing chatter ("Unknown PCM cards.pcm.rear",
// "Cannot connect to server socket") through their own error handlers while
// PortAudio initialises and opens streams. Both get handlers that say
// nothing; PortAudio's own error texts still tell what failed.
void alsaSaysNothing(const char*, int, const char*, int, const char*, ...) {}
void jackSaysNothing(const char*) {}

void silenceSoundLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        snd_lib_error_set_handler(alsaSaysNothing);
        jack_set_error_function(jackSaysNothing);
        jack_set_info_function(jackSaysNothing);
    });
}

} // namespace

struct PortAudioCallback {
    static int call(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
        PaStreamCallbackFlags flags, void* self)
    {
        return static_cast<PortAudioOutput*>(self)->fill(static_cast<std::int16_t*>(output), frames,
            time->outputBufferDacTime, time->currentTime, (flags & paOutputUnderflow) != 0);
    }
};

std::unique_ptr<PortAudioOutput> PortAudioOutput::create(const std::string& deviceName, std::string& error)
{
    // Never start a JACK server just to probe for one.
    setenv("JACK_NO_START_SERVER", "1", 0);
    silenceSoundLibraries();
    // Short periods in the same buffer: the device asks for audio every
    // 10 ms or so instead of every 40, so the first request after the
    // initial fill, which tells that the stream really plays (see fill()),
    // comes within a frame of the start.
    PaAlsa_SetNumPeriods(kPeriods);
    const PaError initialised = Pa_Initialize();
    if (initialised != paNoError) {
        error = std::string("PortAudio: ") + Pa_GetErrorText(initialised);
        return nullptr;
    }
    std::unique_ptr<PortAudioOutput> output(new PortAudioOutput);
    PaDeviceIndex device = paNoDevice;
    if (deviceName.empty()) {
        device = Pa_GetDefaultOutputDevice();
    } else {
        for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            if (info != nullptr && info->maxOutputChannels >= 2 && std::string(info->name).find(deviceName) != std::string::npos) {
                device = i;
                break;
            }
        }
    }
    const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
    if (info == nullptr || info->maxOutputChannels < 2) {
        error = deviceName.empty() ? std::string("no sound output device") : "no sound output device named " + deviceName;
        return nullptr; // the destructor balances Pa_Initialize
    }
    output->device_ = device;
    output->deviceName_ = info->name;
    // A device can be listed and still refuse a stream (ALSA's default device
    // routed to a sound server that is not running): find out now, so the
    // caller can play silently instead of failing on every play. The stream
    // then plays silence until the first play, or kIdleSeconds: a sound
    // server that holds a new stream before it plays it has done so by the
    // time the user plays.
    if (const std::string refusal = output->openStream(); !refusal.empty()) {
        error = "sound output " + output->deviceName_ + " cannot be opened (" + refusal + ")";
        return nullptr;
    }
    return output;
}

PortAudioOutput::~PortAudioOutput()
{
    closeStream();
    Pa_Terminate();
}

PaStreamParameters PortAudioOutput::parameters() const
{
    PaStreamParameters parameters{};
    parameters.device = device_;
    parameters.channelCount = cd::kChannels;
    parameters.sampleFormat = paInt16;
    parameters.suggestedLatency = std::max(Pa_GetDeviceInfo(device_)->defaultHighOutputLatency, kMinLatencySeconds);
    return parameters;
}

std::string PortAudioOutput::openStream()
{
    // The callback's state of the stream, set while no callback runs.
    generation_ = kNoGeneration;
    source_ = nullptr;
    sourceDone_ = false;
    idleFrames_ = 0;
    streamCallbacks_ = 0;
    idleEnded_.store(false);
    consuming_.store(false);
    playingGeneration_.store(kNoGeneration);

    const PaStreamParameters out = parameters();
    PaStream* stream = nullptr;
    PaError result = Pa_OpenStream(&stream, nullptr, &out, cd::kSampleRate, paFramesPerBufferUnspecified,
        paNoFlag, &PortAudioCallback::call, this);
    if (result == paNoError) {
        // Known before the first callback, which PortAudio may run while
        // starting the stream, to fill the buffer.
        const PaStreamInfo* streamInfo = Pa_GetStreamInfo(stream);
        latencySeconds_ = streamInfo != nullptr ? streamInfo->outputLatency : 0;
        result = Pa_StartStream(stream);
    }
    if (result != paNoError) {
        if (stream != nullptr)
            Pa_CloseStream(stream);
        return Pa_GetErrorText(result);
    }
    stream_ = stream;
    return {};
}

void PortAudioOutput::closeStream()
{
    if (stream_ == nullptr)
        return;
    // Whatever the stream still holds is cut off.
    Pa_AbortStream(stream_);
    Pa_CloseStream(stream_);
    stream_ = nullptr;
}

bool PortAudioOutput::start(AudioSource& source)
{
    stop();
    wantedSource_.store(&source, std::memory_order_seq_cst);
    wantedGeneration_.store(wantedGeneration_.load(std::memory_order_relaxed) + 1, std::memory_order_seq_cst);
    // A stream that ended itself while idle (or just now decided to) never
    // calls back again: a new one takes the source.
    if (stream_ != nullptr && (idleEnded_.load(std::memory_order_seq_cst) || Pa_IsStreamActive(stream_) != 1))
        closeStream();
    if (stream_ == nullptr && !openStream().empty()) {
        wantedSource_.store(nullptr);
        wantedGeneration_.store(wantedGeneration_.load(std::memory_order_relaxed) + 1);
        return false;
    }
    return true;
}

void PortAudioOutput::stop()
{
    if (wantedSource_.load(std::memory_order_relaxed) == nullptr)
        return;
    const std::uint64_t generation = wantedGeneration_.load(std::memory_order_relaxed) + 1;
    wantedSource_.store(nullptr, std::memory_order_seq_cst);
    wantedGeneration_.store(generation, std::memory_order_seq_cst);
    if (stream_ == nullptr)
        return;
    // A callback that begins from now on sees the stop before it renders;
    // one under way lets go of the source at its next buffer, a few
    // milliseconds from now (the stream goes on with silence). A stream
    // that stops calling back meanwhile ends now.
    if (!inCallback_.load(std::memory_order_seq_cst))
        return;
    const double deadline = Pa_GetStreamTime(stream_) + kStopWaitSeconds;
    while (playingGeneration_.load(std::memory_order_acquire) != generation) {
        if (Pa_GetStreamTime(stream_) > deadline) {
            closeStream();
            return;
        }
        Pa_Sleep(1);
    }
}

// Callback thread: takes the source the command thread wants, from its first frame.
void PortAudioOutput::takeWantedSource()
{
    const std::uint64_t wanted = wantedGeneration_.load(std::memory_order_seq_cst);
    if (wanted == generation_)
        return;
    generation_ = wanted;
    source_ = wantedSource_.load(std::memory_order_seq_cst);
    sourceDone_ = false;
    tailFrames_ = -1;
    estimateCount_ = 0;
    estimateNext_ = 0;
    zeroTime_.store(std::numeric_limits<double>::quiet_NaN(), std::memory_order_relaxed);
    pulledFrames_.store(0, std::memory_order_relaxed);
    completed_.store(false, std::memory_order_relaxed);
    playingGeneration_.store(wanted, std::memory_order_release);
}

int PortAudioOutput::fill(std::int16_t* output, unsigned long frames, double dacTime, double currentTime, bool underflow)
{
    inCallback_.store(true, std::memory_order_seq_cst);
    const int result = fillBuffer(output, frames, dacTime, currentTime, underflow);
    inCallback_.store(false, std::memory_order_release);
    return result;
}

int PortAudioOutput::fillBuffer(std::int16_t* output, unsigned long frames, double dacTime, double currentTime,
    bool underflow)
{
    if (underflow)
        underflows_.fetch_add(1, std::memory_order_relaxed);
    // The buffers that fill the device at the start come back to back, well
    // inside one buffer's time; the next one comes only when the device has
    // played some of them.
    if (streamCallbacks_++ == 0)
        firstCallbackTime_ = currentTime;
    else if (!consuming_.load(std::memory_order_relaxed)
        && currentTime - firstCallbackTime_ > 0.75 * static_cast<double>(frames) / cd::kSampleRate)
        consuming_.store(true, std::memory_order_release);

    takeWantedSource();
    if (source_ == nullptr || sourceDone_) {
        std::memset(output, 0, frames * cd::kChannels * sizeof(std::int16_t));
        idleFrames_ += static_cast<long>(frames);
        if (idleFrames_ < static_cast<long>(kIdleSeconds * cd::kSampleRate))
            return paContinue;
        // Long idle: the stream ends, unless a source was asked for meanwhile
        // (start() sees the flag, or this callback sees the new source).
        idleEnded_.store(true, std::memory_order_seq_cst);
        if (wantedGeneration_.load(std::memory_order_seq_cst) == generation_)
            return paComplete;
        idleEnded_.store(false, std::memory_order_seq_cst);
        idleFrames_ = 0;
        return paContinue;
    }
    idleFrames_ = 0;

    const std::int64_t first = pulledFrames_.load(std::memory_order_relaxed);
    // Some host APIs give no DAC time, and ALSA gives the current time
    // itself (no latency at all) while its delay is unknown, as in the first
    // seconds of a stream into PulseAudio; then the buffer is heard one
    // stream latency after now. A new stream's very first buffer goes into
    // an empty queue, so there the current time is believed.
    constexpr double kNoLatency = 0.0005; // s
    const bool intoEmptyQueue = first == 0 && streamCallbacks_ == 1;
    const double dac = dacTime > currentTime + kNoLatency || intoEmptyQueue ? dacTime : currentTime + latencySeconds_;
    zeroTime_.store(judgeZeroTime(currentTime, dac - static_cast<double>(first) / cd::kSampleRate),
        std::memory_order_release);

    source_->render(output, frames);
    pulledFrames_.store(first + static_cast<std::int64_t>(frames), std::memory_order_release);
    if (!source_->exhausted())
        return paContinue;
    // The source rendered silence after its end. Its tail is heard once the
    // device has played what it holds, the stream's latency and then some.
    if (tailFrames_ < 0)
        tailFrames_ = static_cast<std::int64_t>((latencySeconds_ + kTailPadSeconds) * cd::kSampleRate);
    tailFrames_ -= static_cast<std::int64_t>(frames);
    if (tailFrames_ <= 0) {
        sourceDone_ = true;
        completed_.store(true, std::memory_order_release);
    }
    return paContinue;
}

double PortAudioOutput::judgeZeroTime(double currentTime, double zero)
{
    estimates_[estimateNext_] = {currentTime, zero};
    estimateNext_ = (estimateNext_ + 1) % estimates_.size();
    estimateCount_ = std::min(estimateCount_ + 1, estimates_.size());
    // Long enough to outlast the plugin's settling (one buffer), short enough
    // that one odd judgement soon ages out.
    const double window = 2 * latencySeconds_ + 0.1;
    double best = zero;
    for (std::size_t i = 0; i < estimateCount_; ++i) {
        if (currentTime - estimates_[i].at <= window)
            best = std::max(best, estimates_[i].zero);
    }
    return best;
}

std::int64_t PortAudioOutput::heardFrames() const
{
    // Only the command thread changes what is wanted, so once the callback
    // plays the source asked for last, the counts below are that source's.
    if (stream_ == nullptr || wantedSource_.load(std::memory_order_relaxed) == nullptr
        || playingGeneration_.load(std::memory_order_acquire) != wantedGeneration_.load(std::memory_order_relaxed))
        return 0;
    const std::int64_t pulled = pulledFrames_.load(std::memory_order_acquire);
    if (completed_.load(std::memory_order_acquire))
        return pulled;
    // Not yet known to play: the first buffers may still wait in a sound
    // server. Once the device makes room, the judgements of zeroTime_ made
    // since (with the server's real delay, or the stream's latency) place
    // frame 0, and the count starts there: a late start is never counted
    // ahead of the sound, and the count never runs backwards.
    if (!consuming_.load(std::memory_order_acquire))
        return 0;
    const double zero = zeroTime_.load(std::memory_order_acquire);
    if (std::isnan(zero))
        return 0;
    const auto heard = static_cast<std::int64_t>(std::floor((Pa_GetStreamTime(stream_) - zero) * cd::kSampleRate));
    return std::clamp<std::int64_t>(heard, 0, pulled);
}

} // namespace qorv
