/*
 * Pulls frames from a source as fast as a clock says they would play, and drops them. start()
 * resets the counters and, in Thread mode, launches the loop that calls pump(); stop() ends it.
 * The source must stay alive until stop() returns.
 */
#include "disc/NullOutput.h"

#include "disc/CdFormat.h"

#include <algorithm>
#include <chrono>

namespace qorv {

namespace {
constexpr std::size_t kChunkFrames = 1024;
constexpr auto kPumpPeriod = std::chrono::milliseconds(5);
} // namespace

NullOutput::NullOutput(const Clock& clock, Pumping pumping)
    : clock_(clock)
    , pumping_(pumping)
    , scratch_(kChunkFrames * cd::kChannels)
{
}

NullOutput::~NullOutput()
{
    stop();
}

bool NullOutput::start(AudioSource& source)
{
    // Joins an earlier thread before the fields it reads are reset.
    stop();
    source_ = &source;
    startNs_ = clock_.nowNanoseconds();
    drained_ = false;
    pulledFrames_.store(0, std::memory_order_release);
    running_.store(true, std::memory_order_release);
    if (pumping_ == Pumping::Thread) {
        thread_ = std::thread([this] {
            while (running_.load(std::memory_order_acquire)) {
                pump();
                std::this_thread::sleep_for(kPumpPeriod);
            }
        });
    }
    return true;
}

void NullOutput::stop()
{
    // Cleared before the join, which would otherwise wait forever; source_ is cleared after it, as
    // pump() uses it.
    running_.store(false, std::memory_order_release);
    if (thread_.joinable())
        thread_.join();
    source_ = nullptr;
}

void NullOutput::pump()
{
    if (source_ == nullptr || drained_)
        return;
    const std::int64_t elapsedNs = clock_.nowNanoseconds() - startNs_;
    // Dividing first keeps the product within 64 bits; at 44100 Hz, 10 ms gives 10000 * 44100 /
    // 1000000 = 441 frames.
    const std::int64_t due = elapsedNs / 1000 * cd::kSampleRate / 1000000;
    std::int64_t pulled = pulledFrames_.load(std::memory_order_relaxed);
    while (pulled < due && !drained_) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(due - pulled, kChunkFrames));
        source_->render(scratch_.data(), n);
        pulled += static_cast<std::int64_t>(n);
        pulledFrames_.store(pulled, std::memory_order_release);
        drained_ = source_->exhausted();
    }
}

std::int64_t NullOutput::heardFrames() const
{
    // Nothing is queued between pulling and hearing: the latency is zero.
    return pulledFrames_.load(std::memory_order_acquire);
}

} // namespace qorv
