#include "disc/PortAudioOutput.h"

#include "disc/CdFormat.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <pa_linux_alsa.h>
#include <portaudio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
        PaStreamCallbackFlags, void* self)
    {
        return static_cast<PortAudioOutput*>(self)->fill(static_cast<std::int16_t*>(output), frames,
            time->outputBufferDacTime, time->currentTime);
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
    // caller can play silently instead of failing on every play.
    if (const std::string refusal = output->probe(); !refusal.empty()) {
        error = "sound output " + output->deviceName_ + " cannot be opened (" + refusal + ")";
        return nullptr;
    }
    return output;
}

PortAudioOutput::~PortAudioOutput()
{
    stop();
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

std::string PortAudioOutput::probe()
{
    const PaStreamParameters out = parameters();
    PaStream* stream = nullptr;
    const PaError result = Pa_OpenStream(&stream, nullptr, &out, cd::kSampleRate, paFramesPerBufferUnspecified,
        paNoFlag, &PortAudioCallback::call, this);
    if (result != paNoError)
        return Pa_GetErrorText(result);
    Pa_CloseStream(stream);
    return {};
}

bool PortAudioOutput::start(AudioSource& source)
{
    stop();
    source_ = &source;
    zeroTime_.store(std::numeric_limits<double>::quiet_NaN());
    estimateCount_ = 0;
    estimateNext_ = 0;
    firstCallbackTime_ = std::numeric_limits<double>::quiet_NaN();
    consuming_.store(false);
    pulledFrames_.store(0);
    completed_.store(false);
    tailFrames_ = -1;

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
        source_ = nullptr;
        return false;
    }
    stream_ = stream;
    return true;
}

void PortAudioOutput::stop()
{
    if (stream_ == nullptr)
        return;
    // What was pulled has either been heard (the source ran out and the
    // stream completed after playing its buffers) or is cut off by a stop.
    Pa_AbortStream(stream_);
    Pa_CloseStream(stream_);
    stream_ = nullptr;
    source_ = nullptr;
}


int PortAudioOutput::fill(std::int16_t* output, unsigned long frames, double dacTime, double currentTime)
{
    const std::int64_t first = pulledFrames_.load(std::memory_order_relaxed);

    // The buffers that fill the device at the start come back to back, well
    // inside one buffer's time; the next one comes only when the device has
    // played some of them.
    if (first == 0)
        firstCallbackTime_ = currentTime;
    else if (!consuming_.load(std::memory_order_relaxed)
        && currentTime - firstCallbackTime_ > 0.75 * static_cast<double>(frames) / cd::kSampleRate)
        consuming_.store(true, std::memory_order_release);

    // Some host APIs give no DAC time, and ALSA gives the current time
    // itself (no latency at all) while its delay is unknown, as in the first
    // seconds of a stream into PulseAudio; then the buffer is heard one
    // stream latency after now. The stream's very first buffer goes into an
    // empty queue, so there the current time is believed.
    constexpr double kNoLatency = 0.0005; // s
    const double dac = dacTime > currentTime + kNoLatency || first == 0 ? dacTime : currentTime + latencySeconds_;
    zeroTime_.store(judgeZeroTime(currentTime, dac - static_cast<double>(first) / cd::kSampleRate),
        std::memory_order_release);

    source_->render(output, frames);
    pulledFrames_.store(first + static_cast<std::int64_t>(frames), std::memory_order_release);
    if (!source_->exhausted())
        return paContinue;
    // The source rendered silence after its end. Keep playing silence for
    // the stream's latency and then some before completing: completing
    // drops what is still queued on some paths (ALSA into PulseAudio), and
    // the tail must be heard.
    if (tailFrames_ < 0)
        tailFrames_ = static_cast<std::int64_t>((latencySeconds_ + kTailPadSeconds) * cd::kSampleRate);
    tailFrames_ -= static_cast<std::int64_t>(frames);
    if (tailFrames_ > 0)
        return paContinue;
    completed_.store(true, std::memory_order_release);
    return paComplete;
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
    if (stream_ == nullptr)
        return 0;
    const std::int64_t pulled = pulledFrames_.load(std::memory_order_acquire);
    if (completed_.load(std::memory_order_acquire) && Pa_IsStreamActive(stream_) != 1)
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
