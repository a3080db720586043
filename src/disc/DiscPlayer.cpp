#include "disc/DiscPlayer.h"

#include "disc/CdFormat.h"
#include "disc/SampleRing.h"
#include "disc/TempoMap.h"
#include "disc/TempoStretcher.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace qorv {

namespace {
// About 3 s of audio between the reader and the output.
constexpr std::size_t kRingFrames = 3 * cd::kSampleRate;
constexpr int kSectorsPerRead = 8;
constexpr auto kReaderIdle = std::chrono::milliseconds(20);

// The speed and key stage. Its output ring holds about 46 ms ahead of the
// output, so a change of tempo reaches the sound that soon; the stage thread
// tops it up every 2 ms. A switch from the disc's own samples to the
// stretched ones takes effect this far ahead of where the output reads (at
// least twice the largest block the output pulls at once), so the stretched
// sound is ready when the output gets there.
constexpr std::size_t kStretchedRingFrames = 16384;
constexpr std::size_t kStretchedTarget = 2048;
constexpr std::size_t kHandoverFrames = 4096;
constexpr std::size_t kStageChunk = 4096;
// Back to the disc's own samples, the stretched sound fades into them over
// 10 ms, so the seam does not click.
constexpr std::size_t kFadeFrames = 441;
constexpr auto kStageStep = std::chrono::milliseconds(2);
constexpr auto kStageIdle = std::chrono::milliseconds(100);

// A tempo in one atomic word, for the command thread to hand the stage.
std::int64_t TempoCode(Tempo tempo)
{
    return std::llround(tempo.speed * 1000.0) * 1000 + (tempo.semitones + 500);
}

Tempo TempoOfCode(std::int64_t code)
{
    return Tempo{static_cast<double>(code / 1000) / 1000.0, static_cast<int>(code % 1000) - 500};
}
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

    // The speed and key stage. Off the plain tempo the callback reads
    // `stretched`, which the stage thread fills from `ring` through the
    // stretcher; the stage then is the one that consumes `ring`. `map` says
    // which disc frame each frame handed to the output carries.
    SampleRing stretched{kStretchedRingFrames};
    TempoMap map;
    std::atomic<bool> stretching{false};        // the callback reads `stretched`; set by the callback
    std::atomic<std::int64_t> switchAt{-1};     // ring frame at which the callback turns to `stretched`
    std::atomic<bool> switchMissed{false};      // the callback was past switchAt already
    std::atomic<bool> handBack{false};          // the callback turns back to `ring` once `stretched` is empty
    std::atomic<bool> stageDone{false};         // the stretched sound of the last disc frame is in `stretched`
    std::atomic<std::size_t> largestPull{0};    // the largest block the output asked for
    std::atomic<std::int64_t> tempoWanted{0};
    std::atomic<std::int64_t> tempoTaken{0};    // the last tempo the stage has set in motion
    std::mutex stageMutex;
    std::condition_variable stageWake;

    static void read(std::shared_ptr<Session> session);
    static void stage(std::shared_ptr<Session> session, Tempo tempo, MakeStretcher makeStretcher);
    void wakeStage();
};

DiscPlayer::DiscPlayer(std::unique_ptr<AudioOutput> output, MakeStretcher makeStretcher)
    : output_(std::move(output))
    , makeStretcher_(makeStretcher ? std::move(makeStretcher)
                                   : [](Tempo tempo) { return std::make_unique<TempoStretcher>(tempo); })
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

    session->tempoWanted.store(TempoCode(tempo_), std::memory_order_relaxed);
    session->tempoTaken.store(TempoCode(tempo_), std::memory_order_relaxed);
    if (!tempo_.plain()) {
        session->map.startAt(tempo_.speed);
        session->stretching.store(true, std::memory_order_relaxed);
    }
    session_ = session;
    std::thread(&Session::read, session).detach();
    std::thread(&Session::stage, session, tempo_, makeStretcher_).detach();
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

void DiscPlayer::seek(std::int32_t lsn)
{
    halt();
    stoppedAt_ = lsn;
}

// Ends playback without touching the stopped position.
void DiscPlayer::halt()
{
    if (!session_)
        return;
    output_->stop();
    session_->quit.store(true, std::memory_order_release);
    session_->wakeStage();
    session_.reset();
}

void DiscPlayer::setTempo(Tempo tempo)
{
    tempo_ = ValidTempo(tempo);
    if (!session_)
        return;
    session_->tempoWanted.store(TempoCode(tempo_), std::memory_order_release);
    session_->wakeStage();
}

void DiscPlayer::Session::wakeStage()
{
    const std::lock_guard lock(stageMutex);
    stageWake.notify_all();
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
    // Frames of the disc the output has handed to the listener: silence
    // played for a late reader carries none, and the stage's map turns the
    // rest into disc frames.
    const std::int64_t handed = output_->heardFrames() - session_->underrunFrames.load(std::memory_order_acquire);
    const double disc = session_->map.discFrame(std::max<std::int64_t>(handed, 0));
    return std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(disc)), 0);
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
    const Session& s = *session_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const auto ready = [&] {
        if (s.tempoTaken.load(std::memory_order_acquire) != s.tempoWanted.load(std::memory_order_acquire) ||
            s.switchMissed.load(std::memory_order_acquire))
            return false; // the stage has a change to make or to plan again
        // Off the plain tempo, or about to leave it, the output reads what
        // the stage has stretched, which it keeps only a little ahead.
        if (s.handBack.load(std::memory_order_acquire))
            return true; // `stretched` plays out, then `ring` goes on
        if (s.stretching.load(std::memory_order_acquire) || s.switchAt.load(std::memory_order_acquire) >= 0)
            return s.stretched.available() >= std::min(frames, kStretchedTarget);
        return s.ring.available() >= std::min(frames, s.ring.capacity());
    };
    while (!ready()) {
        if (s.stretching.load(std::memory_order_acquire) ? s.stageDone.load(std::memory_order_acquire)
                                                         : s.readerDone.load(std::memory_order_acquire))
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
    if (frames > session.largestPull.load(std::memory_order_relaxed))
        session.largestPull.store(frames, std::memory_order_relaxed);
    // Each flag is read before its ring: if the producer had finished before
    // the ring was read, a short read is the end of the disc, not a late one.
    bool done = false;
    std::size_t got = 0;
    if (!session.stretching.load(std::memory_order_relaxed)) {
        done = session.readerDone.load(std::memory_order_acquire);
        std::size_t limit = frames;
        const std::int64_t switchAt = session.switchAt.load(std::memory_order_acquire);
        if (switchAt >= 0) {
            const auto at = static_cast<std::size_t>(switchAt);
            const std::size_t readAt = session.ring.readIndex();
            if (at < readAt) {
                session.switchAt.store(-1, std::memory_order_relaxed);
                session.switchMissed.store(true, std::memory_order_release);
            } else {
                limit = std::min(frames, at - readAt);
            }
        }
        got = session.ring.read(interleaved, limit);
        if (switchAt >= 0 && session.ring.readIndex() == static_cast<std::size_t>(switchAt)) {
            session.map.commit();
            session.switchAt.store(-1, std::memory_order_relaxed);
            session.stretching.store(true, std::memory_order_release);
            done = session.stageDone.load(std::memory_order_acquire);
            got += session.stretched.read(interleaved + got * cd::kChannels, frames - got);
        }
    } else {
        done = session.stageDone.load(std::memory_order_acquire);
        got = session.stretched.read(interleaved, frames);
        if (got < frames && session.handBack.load(std::memory_order_acquire) && session.stretched.available() == 0) {
            session.handBack.store(false, std::memory_order_release);
            session.stretching.store(false, std::memory_order_release);
            done = session.readerDone.load(std::memory_order_acquire);
            got += session.ring.read(interleaved + got * cd::kChannels, frames - got);
        }
    }
    if (got < frames) {
        std::memset(interleaved + got * cd::kChannels, 0, (frames - got) * cd::kChannels * sizeof(std::int16_t));
        if (!done)
            session.underrunFrames.fetch_add(static_cast<std::int64_t>(frames - got), std::memory_order_acq_rel);
    }
}

bool DiscPlayer::exhausted() const
{
    if (session_->stretching.load(std::memory_order_acquire))
        return session_->stageDone.load(std::memory_order_acquire) && session_->stretched.available() == 0;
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

// The stage's thread: at the plain tempo it only waits for a change; off it,
// it keeps `stretched` topped up from `ring`. It hands a change over so that
// the output never waits for it: to start stretching, it primes a stretcher
// with the audio just before a frame a little ahead of the output and asks
// the callback to turn to `stretched` exactly there; to stop, it gives the
// callback the disc frame that its last stretched frame carried, from which
// `ring` continues once `stretched` has played out.
void DiscPlayer::Session::stage(std::shared_ptr<Session> session, Tempo tempo, MakeStretcher makeStretcher)
{
    Session& s = *session;
    std::unique_ptr<TempoStretcher> stretcher;
    std::vector<std::int16_t> buffer(kStageChunk * cd::kChannels);
    std::size_t fed = 0;           // the next ring frame to feed
    std::int64_t written = 0;      // the output frame the next stretched frame will be
    bool switchPending = false;
    Tempo plainBefore;             // the tempo a pending switch leaves
    std::size_t margin = kHandoverFrames;

    const auto startStretcher = [&](Tempo next, std::size_t from) {
        stretcher = makeStretcher(next);
        const std::size_t pad = stretcher->startPad();
        std::vector<std::int16_t> before(pad * cd::kChannels, 0);
        const std::size_t have = std::min(pad, from);
        s.ring.peek(from - have, before.data() + (pad - have) * cd::kChannels, have);
        stretcher->prime(before.data());
        fed = from;
    };
    if (!tempo.plain())
        startStretcher(tempo, 0);

    // Feeds the stretcher the next block of the ring; false when the ring
    // has nothing yet (or nothing more) to give.
    const auto feedOnce = [&] {
        const bool readerDone = s.readerDone.load(std::memory_order_acquire);
        const std::size_t end = s.ring.writeIndex();
        const std::size_t waiting = end > fed ? end - fed : 0;
        if (waiting == 0) {
            if (!readerDone || stretcher->inputWanted() == 0)
                return false;
            stretcher->feed(buffer.data(), 0, true);
            return true;
        }
        const std::size_t wanted = stretcher->inputWanted();
        const std::size_t n = std::min({wanted > 0 ? wanted : kStageChunk / 8, waiting, kStageChunk});
        s.ring.peek(fed, buffer.data(), n);
        fed += n;
        stretcher->feed(buffer.data(), n, readerDone && fed == end);
        return true;
    };

    // Leaving the disc's own samples, they fade into the stretched sound over
    // the first stretched frames.
    std::size_t fadeFrom = 0;
    std::size_t fadeDone = kFadeFrames;
    const auto fadeIn = [&](std::size_t frames) {
        if (fadeDone >= kFadeFrames)
            return;
        const std::size_t n = std::min(frames, kFadeFrames - fadeDone);
        std::vector<std::int16_t> own(n * cd::kChannels);
        s.ring.peek(fadeFrom + fadeDone, own.data(), n);
        for (std::size_t i = 0; i < n * cd::kChannels; ++i) {
            const double w = (static_cast<double>(fadeDone + i / cd::kChannels) + 0.5) / kFadeFrames;
            buffer[i] = static_cast<std::int16_t>(std::lround(own[i] * (1.0 - w) + buffer[i] * w));
        }
        fadeDone += n;
    };

    // Tops `stretched` up.
    const auto fill = [&] {
        while (s.stretched.available() < kStretchedTarget) {
            if (const std::size_t ready = stretcher->ready(); ready > 0) {
                const std::size_t n = stretcher->take(buffer.data(), std::min({ready, kStageChunk, s.stretched.space()}));
                if (n == 0)
                    return;
                fadeIn(n);
                s.stretched.write(buffer.data(), n);
                written += static_cast<std::int64_t>(n);
                // Once the callback reads `stretched`, the stage owns the
                // ring's reading side: it lets go of what is sounding now.
                if (s.stretching.load(std::memory_order_acquire) && !switchPending) {
                    const auto carried = static_cast<std::size_t>(std::max(0.0, s.map.discFrame(written)));
                    const std::size_t release = std::min(carried, fed);
                    if (release > s.ring.readIndex())
                        s.ring.consumeTo(release);
                }
                continue;
            }
            if (stretcher->finished()) {
                s.stageDone.store(true, std::memory_order_release);
                return;
            }
            if (!feedOnce())
                return;
        }
    };

    // The last stretched frames faded into the disc's own from `resume` on;
    // returns how many frames it wrote.
    const auto fadeOut = [&](std::size_t resume) -> std::size_t {
        if (s.ring.writeIndex() < resume + kFadeFrames || s.stretched.space() < kFadeFrames)
            return 0;
        std::vector<std::int16_t> ahead(kFadeFrames * cd::kChannels, 0);
        std::vector<std::int16_t> own(kFadeFrames * cd::kChannels);
        std::size_t got = 0;
        while (got < kFadeFrames) {
            if (stretcher->ready() > 0)
                got += stretcher->take(ahead.data() + got * cd::kChannels, kFadeFrames - got);
            else if (stretcher->finished() || !feedOnce())
                break;
        }
        s.ring.peek(resume, own.data(), kFadeFrames);
        for (std::size_t i = 0; i < kFadeFrames * cd::kChannels; ++i) {
            const double w = (static_cast<double>(i / cd::kChannels) + 0.5) / kFadeFrames;
            own[i] = static_cast<std::int16_t>(std::lround(ahead[i] * (1.0 - w) + own[i] * w));
        }
        s.stretched.write(own.data(), kFadeFrames);
        return kFadeFrames;
    };

    while (!s.quit.load(std::memory_order_acquire)) {
        if (switchPending) {
            if (s.stretching.load(std::memory_order_acquire)) {
                switchPending = false;
            } else if (s.switchMissed.exchange(false, std::memory_order_acq_rel)) {
                // The output read past the frame before it saw the request:
                // the disc's own samples play on, so the stage is back at
                // the plain tempo and plans the change again further ahead.
                switchPending = false;
                stretcher.reset();
                s.stretched.clear();
                tempo = plainBefore;
                s.tempoTaken.store(TempoCode(tempo), std::memory_order_release);
                margin *= 2;
            }
        }
        const Tempo wanted = TempoOfCode(s.tempoWanted.load(std::memory_order_acquire));
        const bool settled = !switchPending && !s.handBack.load(std::memory_order_acquire);
        if (settled && !(wanted == tempo)) {
            if (tempo.plain()) {
                const std::size_t pull = s.largestPull.load(std::memory_order_relaxed);
                const std::size_t at = s.ring.readIndex() + std::max(margin, 2 * pull);
                // Too close to the end of the disc, the rest plays as it is.
                if (s.ring.writeIndex() >= at + kFadeFrames) {
                    const TempoMap::Piece last = s.map.last();
                    written = last.output + static_cast<std::int64_t>(static_cast<double>(at) - last.disc);
                    if (s.map.prepare({written, static_cast<double>(at), wanted.speed})) {
                        startStretcher(wanted, at);
                        fadeFrom = at;
                        fadeDone = 0;
                        s.switchAt.store(static_cast<std::int64_t>(at), std::memory_order_release);
                        switchPending = true;
                        plainBefore = tempo;
                        tempo = wanted;
                    }
                }
            } else if (wanted.plain()) {
                const double carried = s.map.discFrame(written);
                const std::size_t resume =
                    std::clamp(static_cast<std::size_t>(std::llround(std::max(carried, 0.0))), s.ring.readIndex(), fed);
                if (s.map.prepare({written, static_cast<double>(resume), 1.0})) {
                    // From `written` on, the frames handed out carry the
                    // disc's own frames from `resume`: the fade, then the ring.
                    s.map.commit();
                    const std::size_t faded = fadeOut(resume);
                    written += static_cast<std::int64_t>(faded);
                    s.ring.consumeTo(resume + faded);
                    stretcher.reset();
                    s.handBack.store(true, std::memory_order_release);
                    tempo = wanted;
                }
            } else if (s.map.prepare({written, s.map.discFrame(written), wanted.speed})) {
                s.map.commit();
                stretcher->setTempo(wanted);
                tempo = wanted;
            }
        }
        if (stretcher && !s.stageDone.load(std::memory_order_relaxed))
            fill();

        s.tempoTaken.store(TempoCode(tempo), std::memory_order_release);
        std::unique_lock lock(s.stageMutex);
        const bool busy = stretcher != nullptr || switchPending || !(wanted == tempo);
        s.stageWake.wait_for(lock, busy ? kStageStep : kStageIdle, [&] {
            return s.quit.load(std::memory_order_acquire) ||
                   TempoOfCode(s.tempoWanted.load(std::memory_order_acquire)) != tempo;
        });
    }
}

} // namespace qorv
