/*
 * Changes the speed and key of 16-bit stereo by running it through Rubber Band as float channels.
 * One pair of buffers serves input and output in turn. prime() comes first, since it sets how much
 * start delay to throw away, and ready() reports nothing until that is gone. After it the caller
 * feeds what is wanted and takes what is ready, until the last input has been fed and drained.
 */
#include "disc/TempoStretcher.h"

#include "disc/CdFormat.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>

namespace qorv {

namespace {

using Stretcher = RubberBand::RubberBandStretcher;

// Real time, so the ratios can change while playing; the finer engine keeps
// note onsets where the linear time map puts them; its short window costs
// about half the processor time of the standard one (bench/disc_play_cpu_bench:
// 7 to 11 % of a core above plain playback against 13 to 21 %) and halves the
// delay; high consistency lets the key move without a jump.
constexpr Stretcher::Options kOptions = Stretcher::OptionProcessRealTime | Stretcher::OptionEngineFiner |
                                        Stretcher::OptionWindowShort | Stretcher::OptionPitchHighConsistency;
// The most frames handled per call: the channel buffers have this size, and the engine is told the
// same limit.
constexpr std::size_t kBlock = 4096;
constexpr float kScale = 32768.0f;

std::int16_t ToSample(float value)
{
    // 1.0 scales to 32768, one more than a 16-bit sample holds, so the clamp must precede the
    // cast.
    const float scaled = std::nearbyint(value * kScale);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

} // namespace

Tempo ValidTempo(Tempo tempo)
{
    // A speed of 0.6 becomes 0.5, at distance 0.1 against 0.15. A NaN fails every comparison and
    // leaves 1.0.
    double best = 1.0;
    for (double speed : Tempo::kSpeeds) {
        if (std::abs(speed - tempo.speed) < std::abs(best - tempo.speed))
            best = speed;
    }
    tempo.speed = best;
    tempo.semitones = std::clamp(tempo.semitones, Tempo::kMinSemitones, Tempo::kMaxSemitones);
    return tempo;
}

TempoStretcher::TempoStretcher(Tempo tempo)
    : rubberBand_(std::make_unique<Stretcher>(cd::kSampleRate, cd::kChannels, kOptions, tempo.timeRatio(),
                                              tempo.pitchScale()))
    , left_(kBlock)
    , right_(kBlock)
{
    rubberBand_->setMaxProcessSize(kBlock);
}

TempoStretcher::~TempoStretcher() = default;

std::size_t TempoStretcher::startPad() const
{
    return rubberBand_->getPreferredStartPad();
}

void TempoStretcher::prime(const std::int16_t* interleaved)
{
    toDiscard_ = rubberBand_->getStartDelay();
    std::size_t left = startPad();
    while (left > 0) {
        const std::size_t n = std::min(left, kBlock);
        for (std::size_t i = 0; i < n; ++i) {
            left_[i] = interleaved[2 * i] / kScale;
            right_[i] = interleaved[2 * i + 1] / kScale;
        }
        process(n, false);
        interleaved += 2 * n;
        left -= n;
    }
    dropStartDelay();
}

void TempoStretcher::setTempo(Tempo tempo)
{
    rubberBand_->setTimeRatio(tempo.timeRatio());
    rubberBand_->setPitchScale(tempo.pitchScale());
}

std::size_t TempoStretcher::inputWanted() const
{
    return lastFed_ ? 0 : std::min(rubberBand_->getSamplesRequired(), kBlock);
}

void TempoStretcher::feed(const std::int16_t* interleaved, std::size_t frames, bool last)
{
    // A call takes at most kBlock frames. inputWanted() is capped alike, so a caller that follows
    // it loses nothing.
    frames = std::min(frames, kBlock);
    for (std::size_t i = 0; i < frames; ++i) {
        left_[i] = interleaved[2 * i] / kScale;
        right_[i] = interleaved[2 * i + 1] / kScale;
    }
    process(frames, last);
    lastFed_ = last;
    dropStartDelay();
}

void TempoStretcher::process(std::size_t frames, bool last)
{
    const float* channels[] = {left_.data(), right_.data()};
    rubberBand_->process(channels, frames, last);
}

void TempoStretcher::dropStartDelay()
{
    while (toDiscard_ > 0) {
        const int ready = rubberBand_->available();
        if (ready <= 0)
            return;
        const std::size_t n = std::min({toDiscard_, static_cast<std::size_t>(ready), kBlock});
        // The discarded output may overwrite the channel buffers, because process() has already
        // consumed the input in them.
        float* channels[] = {left_.data(), right_.data()};
        rubberBand_->retrieve(channels, n);
        toDiscard_ -= n;
    }
}

std::size_t TempoStretcher::ready() const
{
    if (toDiscard_ > 0)
        return 0;
    // available() turns negative once the stretcher is finished and drained, which would become a
    // huge count if cast directly.
    return static_cast<std::size_t>(std::max(rubberBand_->available(), 0));
}

std::size_t TempoStretcher::take(std::int16_t* interleaved, std::size_t frames)
{
    const std::size_t n = std::min({frames, ready(), kBlock});
    float* channels[] = {left_.data(), right_.data()};
    const std::size_t got = rubberBand_->retrieve(channels, n);
    for (std::size_t i = 0; i < got; ++i) {
        interleaved[2 * i] = ToSample(left_[i]);
        interleaved[2 * i + 1] = ToSample(right_[i]);
    }
    return got;
}

bool TempoStretcher::finished() const
{
    return lastFed_ && rubberBand_->available() <= 0;
}

} // namespace qorv
