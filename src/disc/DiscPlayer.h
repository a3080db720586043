#pragma once

#include "disc/AudioOutput.h"
#include "disc/AudioSource.h"
#include "disc/Disc.h"
#include "disc/Tempo.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace qorv {

class TempoStretcher;

// The transport: plays a Disc from a sector to the disc's end through an
// AudioOutput. A reader thread fills a ring buffer from the disc; the output
// pulls from the ring. Commands come from one thread and never wait for a
// disc read; position() and playing() read only atomics.
class DiscPlayer final : private AudioSource {
public:
    // Makes the stretcher for a tempo, on the stage's thread; tests pass one
    // that takes its time, as a loaded machine does.
    using MakeStretcher = std::function<std::unique_ptr<TempoStretcher>(Tempo)>;

    explicit DiscPlayer(std::unique_ptr<AudioOutput> output, MakeStretcher makeStretcher = {});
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
    // Stops, and stands at `lsn`: the next play() from the position starts there.
    void seek(std::int32_t lsn);

    // Speed and key, for this play (within about 100 ms, without a gap) and
    // the ones after it. Off the plain tempo the disc's samples pass through
    // a time-stretcher on a thread of the play's own; at the plain tempo they
    // reach the output untouched. Positions stay in disc time either way.
    void setTempo(Tempo tempo);
    Tempo tempo() const { return tempo_; }

    // The sector being heard; where playback stopped; at the disc's end, the
    // last sector played.
    std::int32_t position() const;
    // Playing and not yet at the disc's end.
    bool playing() const;
    // The reader found the disc gone (taken out, drive vanished) while playing.
    bool discLost() const;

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
    struct Session;

    void render(std::int16_t* interleaved, std::size_t frames) override;
    bool exhausted() const override;

    void halt();
    std::int32_t lsnOfStreamSector(std::int64_t streamSector) const;
    std::int64_t heardStreamFrames() const;

    std::unique_ptr<AudioOutput> output_;
    MakeStretcher makeStretcher_;
    std::shared_ptr<Disc> disc_;
    std::int32_t stoppedAt_ = 0;
    Tempo tempo_;
    // The current play, shared with its reader thread; null when stopped.
    // A stop does not wait for a read that is under way: the reader finishes
    // it on its own and lets go of the session.
    std::shared_ptr<Session> session_;
};

} // namespace qorv
