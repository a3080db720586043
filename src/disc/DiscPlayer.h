#pragma once

#include "disc/AudioOutput.h"
#include "disc/AudioSource.h"
#include "disc/Disc.h"
#include "disc/SampleRing.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace qorv {

// The transport: plays a Disc from a sector to the disc's end through an
// AudioOutput. A reader thread fills a ring buffer from the disc; the output
// pulls from the ring. Commands come from one thread; position() and
// playing() read only atomics and never wait for the disc.
class DiscPlayer final : private AudioSource {
public:
    explicit DiscPlayer(std::unique_ptr<AudioOutput> output);
    ~DiscPlayer() override;

    DiscPlayer(const DiscPlayer&) = delete;
    DiscPlayer& operator=(const DiscPlayer&) = delete;

    // Stops, and makes `disc` (may be null) the one played, positioned at
    // the start of its first track.
    void load(std::shared_ptr<Disc> disc);
    const std::shared_ptr<Disc>& disc() const { return disc_; }

    enum class PlayResult { Playing, NothingToPlay, OutputFailed };
    // Plays the audio tracks from `lsn` to the disc's end, skipping data
    // tracks.
    PlayResult play(std::int32_t lsn);
    // Stops; the position stays on the sector being heard.
    void stop();

    // The sector being heard; where playback stopped; at the disc's end, the
    // last sector played.
    std::int32_t position() const;
    // Playing and not yet at the disc's end.
    bool playing() const;
    // The reader found the disc gone (taken out, image deleted) while playing.
    bool discLost() const { return discLost_.load(std::memory_order_acquire); }

    // Waits until the ring holds `frames` frames or the reader has read the
    // last sector (or given up). For tests that drive the output by hand.
    bool waitForBuffered(std::size_t frames, std::chrono::milliseconds timeout) const;

    const AudioOutput& output() const { return *output_; }

    // Read attempts per sector before it is played as silence.
    static constexpr int kReadAttempts = 3;
    // Sectors that fail in a row before the reader asks whether the disc is
    // still there (1 s of audio).
    static constexpr int kFailuresBeforePresenceCheck = 75;

private:
    // A run of audio sectors, and where it begins in the played stream.
    struct Span {
        std::int32_t firstLsn;
        std::int32_t sectors;
        std::int64_t streamSector;
    };

    void render(std::int16_t* interleaved, std::size_t frames) override;
    bool exhausted() const override;

    void readLoop();
    void halt();
    std::int32_t lsnOfStreamSector(std::int64_t streamSector) const;
    std::int64_t heardStreamFrames() const;

    std::unique_ptr<AudioOutput> output_;
    std::shared_ptr<Disc> disc_;
    SampleRing ring_;

    // Set by commands while nothing else runs.
    std::vector<Span> spans_;
    std::int64_t streamSectors_ = 0;
    std::int32_t stoppedAt_ = 0;
    bool started_ = false;

    std::thread reader_;
    std::atomic<bool> quit_{false};
    std::atomic<bool> readerDone_{false};
    std::atomic<bool> discLost_{false};
    // Silence the callback played because the reader was late: it shifts the
    // output's frame count against the disc's.
    std::atomic<std::int64_t> underrunFrames_{0};
};

} // namespace qorv
