#include "disc/DiscPlayer.h"

#include "disc/CdFormat.h"
#include "disc/SampleRing.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace qorv {

namespace {
// About 3 s of audio between the reader and the output.
constexpr std::size_t kRingFrames = 3 * cd::kSampleRate;
constexpr int kSectorsPerRead = 8;
constexpr auto kReaderIdle = std::chrono::milliseconds(20);
} // namespace

// What one play shares between the command thread, its reader thread and the
// output's callback.
struct DiscPlayer::Session {
    // A run of audio sectors, and where it begins in the played stream.
    struct Span {
        std::int32_t firstLsn;
        std::int32_t sectors;
        std::int64_t streamSector;
    };

    std::shared_ptr<Disc> disc;
    std::vector<Span> spans; // fixed before the reader starts
    std::int64_t streamSectors = 0;
    SampleRing ring{kRingFrames};
    std::atomic<bool> quit{false};
    std::atomic<bool> readerDone{false};
    std::atomic<bool> discLost{false};
    // Silence the callback played because the reader was late: it shifts the
    // output's frame count against the disc's.
    std::atomic<std::int64_t> underrunFrames{0};

    static void read(std::shared_ptr<Session> session);
};

DiscPlayer::DiscPlayer(std::unique_ptr<AudioOutput> output)
    : output_(std::move(output))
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
    stoppedAt_ = (disc_ && !disc_->toc().tracks.empty()) ? disc_->toc().tracks.front().startLsn : 0;
}

DiscPlayer::PlayResult DiscPlayer::play(std::int32_t lsn)
{
    halt();
    if (!disc_)
        return PlayResult::NothingToPlay;
    auto session = std::make_shared<Session>();
    session->disc = disc_;
    const DiscToc& toc = disc_->toc();
    for (std::size_t i = 0; i < toc.tracks.size(); ++i) {
        if (!toc.tracks[i].audio)
            continue;
        const std::int32_t first = std::max(lsn, toc.tracks[i].startLsn);
        const std::int32_t end = toc.endLsn(i);
        if (first >= end)
            continue;
        auto& spans = session->spans;
        if (!spans.empty() && spans.back().firstLsn + spans.back().sectors == first)
            spans.back().sectors += end - first;
        else
            spans.push_back({first, end - first, session->streamSectors});
        session->streamSectors += end - first;
    }
    if (session->spans.empty())
        return PlayResult::NothingToPlay;

    session_ = session;
    std::thread(&Session::read, session).detach();
    if (!output_->start(*this)) {
        halt();
        return PlayResult::OutputFailed;
    }
    return PlayResult::Playing;
}

void DiscPlayer::stop()
{
    if (!session_)
        return;
    stoppedAt_ = position();
    halt();
}

// Ends playback without touching the stopped position.
void DiscPlayer::halt()
{
    if (!session_)
        return;
    output_->stop();
    session_->quit.store(true, std::memory_order_release);
    session_.reset();
}

std::int32_t DiscPlayer::position() const
{
    if (!session_)
        return stoppedAt_;
    const std::int64_t heard = heardStreamFrames();
    if (heard >= session_->streamSectors * cd::kSampleFramesPerSector)
        return lsnOfStreamSector(session_->streamSectors - 1);
    return lsnOfStreamSector(heard / cd::kSampleFramesPerSector);
}

bool DiscPlayer::playing() const
{
    if (!session_ || discLost())
        return false;
    return heardStreamFrames() < session_->streamSectors * cd::kSampleFramesPerSector;
}

bool DiscPlayer::discLost() const
{
    return session_ && session_->discLost.load(std::memory_order_acquire);
}

std::int64_t DiscPlayer::heardStreamFrames() const
{
    const std::int64_t heard = output_->heardFrames() - session_->underrunFrames.load(std::memory_order_acquire);
    return std::max<std::int64_t>(heard, 0);
}

std::int32_t DiscPlayer::lsnOfStreamSector(std::int64_t streamSector) const
{
    const auto& spans = session_->spans;
    auto span = std::upper_bound(spans.begin(), spans.end(), streamSector,
        [](std::int64_t s, const Session::Span& sp) { return s < sp.streamSector; });
    if (span != spans.begin())
        --span;
    return span->firstLsn + static_cast<std::int32_t>(streamSector - span->streamSector);
}

bool DiscPlayer::waitForBuffered(std::size_t frames, std::chrono::milliseconds timeout) const
{
    if (!session_)
        return true;
    const SampleRing& ring = session_->ring;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (ring.available() < std::min(frames, ring.capacity())) {
        if (session_->readerDone.load(std::memory_order_acquire))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The output's thread; the session outlives every call (the output is
// stopped before the session is let go).
void DiscPlayer::render(std::int16_t* interleaved, std::size_t frames)
{
    Session& session = *session_;
    // Read the flag first: if the reader had finished before the ring was
    // read, a short read is the end of the disc, not a late reader.
    const bool done = session.readerDone.load(std::memory_order_acquire);
    const std::size_t got = session.ring.read(interleaved, frames);
    if (got < frames) {
        std::memset(interleaved + got * cd::kChannels, 0, (frames - got) * cd::kChannels * sizeof(std::int16_t));
        if (!done)
            session.underrunFrames.fetch_add(static_cast<std::int64_t>(frames - got), std::memory_order_acq_rel);
    }
}

bool DiscPlayer::exhausted() const
{
    return session_->readerDone.load(std::memory_order_acquire) && session_->ring.available() == 0;
}

void DiscPlayer::Session::read(std::shared_ptr<Session> session)
{
    Session& s = *session;
    std::vector<std::int16_t> buffer(static_cast<std::size_t>(kSectorsPerRead) * cd::kSampleFramesPerSector * cd::kChannels);
    int failuresInRow = 0;
    for (const Span& span : s.spans) {
        std::int32_t lsn = span.firstLsn;
        const std::int32_t end = span.firstLsn + span.sectors;
        while (lsn < end) {
            const int count = std::min(kSectorsPerRead, end - lsn);
            const auto frames = static_cast<std::size_t>(count) * cd::kSampleFramesPerSector;
            while (s.ring.space() < frames) {
                if (s.quit.load(std::memory_order_acquire))
                    return;
                std::this_thread::sleep_for(kReaderIdle);
            }
            if (s.quit.load(std::memory_order_acquire))
                return;

            if (s.disc->readSectors(lsn, count, buffer.data())) {
                failuresInRow = 0;
            } else {
                // Sector by sector, so one bad sector costs 1/75 s, not a block.
                for (int i = 0; i < count && !s.quit.load(std::memory_order_acquire); ++i) {
                    std::int16_t* sector = buffer.data() + static_cast<std::size_t>(i) * cd::kSampleFramesPerSector * cd::kChannels;
                    bool ok = false;
                    for (int attempt = 0; attempt < kReadAttempts && !ok; ++attempt)
                        ok = s.disc->readSectors(lsn + i, 1, sector);
                    if (ok) {
                        failuresInRow = 0;
                        continue;
                    }
                    std::memset(sector, 0, static_cast<std::size_t>(cd::kBytesPerSector));
                    if (++failuresInRow >= kFailuresBeforePresenceCheck) {
                        failuresInRow = 0;
                        if (!s.disc->present()) {
                            s.discLost.store(true, std::memory_order_release);
                            s.readerDone.store(true, std::memory_order_release);
                            return;
                        }
                    }
                }
            }
            s.ring.write(buffer.data(), frames);
            lsn += count;
        }
    }
    s.readerDone.store(true, std::memory_order_release);
}

} // namespace qorv
