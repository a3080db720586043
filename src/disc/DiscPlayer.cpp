#include "disc/DiscPlayer.h"

#include "disc/CdFormat.h"

#include <algorithm>
#include <cstring>

namespace qorv {

namespace {
// About 3 s of audio between the reader and the output.
constexpr std::size_t kRingFrames = 3 * cd::kSampleRate;
constexpr int kSectorsPerRead = 8;
constexpr auto kReaderIdle = std::chrono::milliseconds(20);
} // namespace

DiscPlayer::DiscPlayer(std::unique_ptr<AudioOutput> output)
    : output_(std::move(output))
    , ring_(kRingFrames)
{
}

DiscPlayer::~DiscPlayer()
{
    halt();
}

void DiscPlayer::load(std::shared_ptr<Disc> disc)
{
    halt();
    disc_ = std::move(disc);
    discLost_.store(false, std::memory_order_release);
    stoppedAt_ = (disc_ && !disc_->toc().tracks.empty()) ? disc_->toc().tracks.front().startLsn : 0;
}

DiscPlayer::PlayResult DiscPlayer::play(std::int32_t lsn)
{
    halt();
    if (!disc_)
        return PlayResult::NothingToPlay;
    const DiscToc& toc = disc_->toc();
    spans_.clear();
    streamSectors_ = 0;
    for (std::size_t i = 0; i < toc.tracks.size(); ++i) {
        if (!toc.tracks[i].audio)
            continue;
        const std::int32_t first = std::max(lsn, toc.tracks[i].startLsn);
        const std::int32_t end = toc.endLsn(i);
        if (first >= end)
            continue;
        if (!spans_.empty() && spans_.back().firstLsn + spans_.back().sectors == first)
            spans_.back().sectors += end - first;
        else
            spans_.push_back({first, end - first, streamSectors_});
        streamSectors_ += end - first;
    }
    if (spans_.empty())
        return PlayResult::NothingToPlay;

    ring_.clear();
    quit_.store(false, std::memory_order_release);
    readerDone_.store(false, std::memory_order_release);
    discLost_.store(false, std::memory_order_release);
    underrunFrames_.store(0, std::memory_order_release);
    reader_ = std::thread([this] { readLoop(); });
    started_ = output_->start(*this);
    if (!started_) {
        halt();
        return PlayResult::OutputFailed;
    }
    return PlayResult::Playing;
}

void DiscPlayer::stop()
{
    if (!started_)
        return;
    stoppedAt_ = position();
    halt();
}

// Ends playback without touching the stopped position.
void DiscPlayer::halt()
{
    if (started_) {
        output_->stop();
        started_ = false;
    }
    quit_.store(true, std::memory_order_release);
    if (reader_.joinable())
        reader_.join();
}

std::int32_t DiscPlayer::position() const
{
    if (!started_)
        return stoppedAt_;
    const std::int64_t heard = heardStreamFrames();
    const std::int64_t total = streamSectors_ * cd::kSampleFramesPerSector;
    if (heard >= total)
        return lsnOfStreamSector(streamSectors_ - 1);
    return lsnOfStreamSector(heard / cd::kSampleFramesPerSector);
}

bool DiscPlayer::playing() const
{
    if (!started_ || discLost())
        return false;
    return heardStreamFrames() < streamSectors_ * cd::kSampleFramesPerSector;
}

std::int64_t DiscPlayer::heardStreamFrames() const
{
    const std::int64_t heard = output_->heardFrames() - underrunFrames_.load(std::memory_order_acquire);
    return std::max<std::int64_t>(heard, 0);
}

std::int32_t DiscPlayer::lsnOfStreamSector(std::int64_t streamSector) const
{
    auto span = std::upper_bound(spans_.begin(), spans_.end(), streamSector,
        [](std::int64_t s, const Span& sp) { return s < sp.streamSector; });
    if (span != spans_.begin())
        --span;
    return span->firstLsn + static_cast<std::int32_t>(streamSector - span->streamSector);
}

bool DiscPlayer::waitForBuffered(std::size_t frames, std::chrono::milliseconds timeout) const
{
    if (!started_)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (ring_.available() < std::min(frames, ring_.capacity())) {
        if (readerDone_.load(std::memory_order_acquire))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void DiscPlayer::render(std::int16_t* interleaved, std::size_t frames)
{
    // Read the flag first: if the reader had finished before the ring was
    // read, a short read is the end of the disc, not a late reader.
    const bool done = readerDone_.load(std::memory_order_acquire);
    const std::size_t got = ring_.read(interleaved, frames);
    if (got < frames) {
        std::memset(interleaved + got * cd::kChannels, 0, (frames - got) * cd::kChannels * sizeof(std::int16_t));
        if (!done)
            underrunFrames_.fetch_add(static_cast<std::int64_t>(frames - got), std::memory_order_acq_rel);
    }
}

bool DiscPlayer::exhausted() const
{
    return readerDone_.load(std::memory_order_acquire) && ring_.available() == 0;
}

void DiscPlayer::readLoop()
{
    std::vector<std::int16_t> buffer(static_cast<std::size_t>(kSectorsPerRead) * cd::kSampleFramesPerSector * cd::kChannels);
    int failuresInRow = 0;
    for (const Span& span : spans_) {
        std::int32_t lsn = span.firstLsn;
        const std::int32_t end = span.firstLsn + span.sectors;
        while (lsn < end) {
            const int count = std::min(kSectorsPerRead, end - lsn);
            const auto frames = static_cast<std::size_t>(count) * cd::kSampleFramesPerSector;
            while (ring_.space() < frames) {
                if (quit_.load(std::memory_order_acquire))
                    return;
                std::this_thread::sleep_for(kReaderIdle);
            }
            if (quit_.load(std::memory_order_acquire))
                return;

            if (disc_->readSectors(lsn, count, buffer.data())) {
                failuresInRow = 0;
            } else {
                // Sector by sector, so one bad sector costs 1/75 s, not a block.
                for (int i = 0; i < count; ++i) {
                    std::int16_t* sector = buffer.data() + static_cast<std::size_t>(i) * cd::kSampleFramesPerSector * cd::kChannels;
                    bool ok = false;
                    for (int attempt = 0; attempt < kReadAttempts && !ok; ++attempt)
                        ok = disc_->readSectors(lsn + i, 1, sector);
                    if (ok) {
                        failuresInRow = 0;
                        continue;
                    }
                    std::memset(sector, 0, static_cast<std::size_t>(cd::kBytesPerSector));
                    if (++failuresInRow >= kFailuresBeforePresenceCheck) {
                        failuresInRow = 0;
                        if (!disc_->present()) {
                            discLost_.store(true, std::memory_order_release);
                            readerDone_.store(true, std::memory_order_release);
                            return;
                        }
                    }
                }
            }
            ring_.write(buffer.data(), frames);
            lsn += count;
        }
    }
    readerDone_.store(true, std::memory_order_release);
}

} // namespace qorv
