// The speed and key stage between the disc and the output: the durations and
// pitches it gives, and the disc-time positions it reports while the tempo
// changes. The output is pulled by hand; everything pulled counts as heard.

#include "disc/CdFormat.h"
#include "disc/DiscPlayer.h"
#include "disc/TempoStretcher.h"
#include "support/DiscImage.h"
#include "support/FakeDisc.h"
#include "support/RecordingOutput.h"
#include "support/ToneDisc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace std::chrono_literals;
using namespace qorv;
using namespace qorv::test;

namespace {

constexpr std::size_t kPull = 1024; // about what a sound card asks for at once

std::uint32_t FrameIndexOfSample(const std::vector<std::int16_t>& stereo, std::size_t frame)
{
    return FrameIndexOf(stereo[2 * frame], stereo[2 * frame + 1]);
}

struct Rig {
    explicit Rig(std::shared_ptr<Disc> disc, DiscPlayer::MakeStretcher makeStretcher = {})
        : player(std::make_unique<RecordingOutput>(), std::move(makeStretcher))
    {
        output = const_cast<RecordingOutput*>(static_cast<const RecordingOutput*>(&player.output()));
        player.load(std::move(disc));
    }
    // Pulls `frames` frames (or to the end), noting the position after each block.
    void pull(std::size_t frames = SIZE_MAX)
    {
        for (std::size_t done = 0; done < frames; done += kPull) {
            player.waitForBuffered(kPull, 5s);
            if (!output->pull(std::min(kPull, frames - done)))
                return;
            positions.push_back({output->heardFrames(), player.position()});
        }
    }
    std::size_t pulledFrames() const { return output->recorded().size() / 2; }

    struct Seen {
        std::int64_t pulled;
        std::int32_t lsn;
    };
    DiscPlayer player;
    RecordingOutput* output = nullptr;
    std::vector<Seen> positions;
};

// The position a test saw first once `pulled` frames were out.
std::int32_t PositionAt(const Rig& rig, std::int64_t pulled)
{
    for (const auto& seen : rig.positions) {
        if (seen.pulled >= pulled)
            return seen.lsn;
    }
    return -1;
}

// Frames of sound (not silence) in a recording.
std::size_t SoundingFrames(const std::vector<std::int16_t>& stereo)
{
    std::size_t first = stereo.size() / 2, last = 0;
    for (std::size_t i = 0; i < stereo.size() / 2; ++i) {
        if (std::abs(stereo[2 * i]) > 300) {
            first = std::min(first, i);
            last = i;
        }
    }
    return last >= first ? last - first + 1 : 0;
}

struct ToneCase {
    Tempo tempo;
    double durationFactor; // recording over disc
    double pitchFactor;    // heard frequency over the disc's
};

class TempoTone : public ::testing::TestWithParam<ToneCase> {};

TEST_P(TempoTone, LastsAndSoundsAsTheTempoSays)
{
    const ToneCase c = GetParam();
    constexpr int kSectors = 150; // 2 s
    Rig rig(std::make_shared<ToneDisc>(440.0, kSectors));
    rig.player.setTempo(c.tempo);
    ASSERT_EQ(rig.player.play(0), DiscPlayer::PlayResult::Playing);
    rig.pull();

    const auto& recorded = rig.output->recorded();
    const double discFrames = kSectors * cd::kSampleFramesPerSector;
    EXPECT_NEAR(SoundingFrames(recorded) / discFrames, c.durationFactor, 0.01 * c.durationFactor);
    const std::size_t middle = recorded.size() / 4;
    const double hertz = ToneFrequency(recorded, middle - cd::kSampleRate / 4, middle + cd::kSampleRate / 4);
    EXPECT_NEAR(hertz / 440.0, c.pitchFactor, 0.01 * c.pitchFactor);

    // The position stays on the disc's timeline: the sector being heard is
    // the pulled frames scaled by the speed, within two frames (sectors).
    for (const auto& seen : rig.positions) {
        const double expected = std::min(static_cast<double>(seen.pulled) * c.tempo.speed / cd::kSampleFramesPerSector,
                                         kSectors - 1.0);
        EXPECT_NEAR(seen.lsn, expected, 2.0) << "after " << seen.pulled << " frames";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TempoTone,
    ::testing::Values(ToneCase{{0.5, 0}, 2.0, 1.0}, ToneCase{{0.75, 0}, 1.0 / 0.75, 1.0},
                      ToneCase{{1.0, 3}, 1.0, std::pow(2.0, 3.0 / 12.0)},
                      ToneCase{{1.0, -2}, 1.0, std::pow(2.0, -2.0 / 12.0)}));

// A speed change while playing: the reported position never jumps (no step
// larger than the time passed at full speed), it takes effect within 100 ms
// of output, and once the tempo is plain again the disc's own samples come
// out, frame for frame.
TEST(TempoChange, WhilePlayingKeepsThePositionContinuousAndReturnsToTheDiscsOwnSamples)
{
    constexpr int kSectors = 600; // 8 s
    Rig rig(std::make_shared<FakeDisc>(EvenToc(2, kSectors / 2)));
    ASSERT_EQ(rig.player.play(0), DiscPlayer::PlayResult::Playing);
    rig.pull(cd::kSampleRate); // 1 s plain
    const std::int64_t changedAt = rig.output->heardFrames();
    rig.player.setTempo({0.5, 0});
    rig.pull(2 * cd::kSampleRate);
    const std::int64_t stretchedAgainAt = rig.output->heardFrames();
    rig.player.setTempo({0.75, 2});
    rig.pull(cd::kSampleRate + cd::kSampleRate / 5);
    rig.player.setTempo({1.0, 0});
    rig.pull();

    for (std::size_t i = 1; i < rig.positions.size(); ++i) {
        const auto& before = rig.positions[i - 1];
        const auto& now = rig.positions[i];
        EXPECT_GE(now.lsn, before.lsn) << "after " << now.pulled << " frames";
        const double passed = static_cast<double>(now.pulled - before.pulled) / cd::kSampleFramesPerSector;
        EXPECT_LE(now.lsn - before.lsn, std::ceil(passed) + 1) << "after " << now.pulled << " frames";
    }

    // The half speed showed within 100 ms: from there on, 1 s of output
    // moves the position by half a second; so does 0.75 from the half speed.
    const std::int64_t settled = changedAt + cd::kSampleRate / 10;
    EXPECT_NEAR(PositionAt(rig, settled + cd::kSampleRate) - PositionAt(rig, settled), 75 / 2, 2);
    const std::int64_t settledAgain = stretchedAgainAt + cd::kSampleRate / 10;
    EXPECT_NEAR(PositionAt(rig, settledAgain + cd::kSampleRate) - PositionAt(rig, settledAgain), 75 * 0.75, 2);

    // The last stretch of the recording is the disc's own frames in order,
    // up to the disc's last frame.
    const auto& r = rig.output->recorded();
    std::size_t end = r.size() / 2;
    while (end > 0 && FrameIndexOfSample(r, end - 1) == 0)
        --end;
    ASSERT_GT(end, 2u * cd::kSampleRate);
    const std::uint32_t last = FrameIndexOfSample(r, end - 1);
    EXPECT_EQ(last, static_cast<std::uint32_t>(kSectors * cd::kSampleFramesPerSector - 1));
    for (std::size_t i = end - cd::kSampleRate; i < end; ++i)
        ASSERT_EQ(FrameIndexOfSample(r, i), last - (end - 1 - i)) << "frame " << i;
}

// A stage that falls behind the output, as on a loaded machine: its first
// stretcher is ready only once the output has read past the frame where the
// stretched sound was to begin. The change is tried again further ahead and
// takes effect, and the way back to the plain tempo plays the disc's own
// samples to the end.
TEST(TempoChange, OvertakenByTheOutputIsTriedAgainFurtherAhead)
{
    struct Gate {
        std::atomic<int> made{0};
        std::atomic<bool> overtaken{false};
    };
    const auto gate = std::make_shared<Gate>();
    constexpr int kSectors = 600; // 8 s
    Rig rig(std::make_shared<FakeDisc>(EvenToc(1, kSectors)), [gate](Tempo tempo) {
        if (gate->made.fetch_add(1) == 0) {
            for (int i = 0; i < 5000 && !gate->overtaken.load(); ++i)
                std::this_thread::sleep_for(1ms);
        }
        return std::make_unique<TempoStretcher>(tempo);
    });
    ASSERT_EQ(rig.player.play(0), DiscPlayer::PlayResult::Playing);
    rig.pull(cd::kSampleRate / 2);
    ASSERT_TRUE(rig.player.waitForBuffered(cd::kSampleRate, 5s));
    rig.player.setTempo({0.5, 0});
    for (int i = 0; i < 5000 && gate->made.load() == 0; ++i)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(gate->made.load(), 1) << "the stage never made a stretcher";
    // The stage has chosen its switch frame; the output reads past it.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(rig.output->pull(kPull));
    gate->overtaken.store(true);

    // The output plays on at the pace of a sound card (the stage has the time
    // a sound card gives it, not only what the test's own pulls leave it):
    // until the stage has planned the switch again further ahead with a new
    // stretcher, however slow the machine, and half a second more.
    const auto pacedPull = [&] {
        rig.pull(kPull);
        std::this_thread::sleep_for(std::chrono::microseconds(1000000 * kPull / cd::kSampleRate));
    };
    for (int i = 0; i < 500 && gate->made.load() < 2; ++i)
        pacedPull();
    ASSERT_GE(gate->made.load(), 2) << "the stage never tried again";
    for (std::size_t done = 0; done < cd::kSampleRate / 2; done += kPull)
        pacedPull();
    const std::int64_t from = rig.output->heardFrames();
    rig.pull(cd::kSampleRate);
    EXPECT_NEAR(PositionAt(rig, from + cd::kSampleRate) - PositionAt(rig, from), 75 / 2, 2);
    EXPECT_GE(gate->made.load(), 2);

    rig.player.setTempo({1.0, 0});
    rig.pull();
    const auto& r = rig.output->recorded();
    std::size_t end = r.size() / 2;
    while (end > 0 && FrameIndexOfSample(r, end - 1) == 0)
        --end;
    ASSERT_GT(end, static_cast<std::size_t>(cd::kSampleRate));
    EXPECT_EQ(FrameIndexOfSample(r, end - 1), static_cast<std::uint32_t>(kSectors * cd::kSampleFramesPerSector - 1));
    for (std::size_t i = end - cd::kSampleRate / 2; i + 1 < end; ++i)
        ASSERT_EQ(FrameIndexOfSample(r, i + 1), FrameIndexOfSample(r, i) + 1) << "frame " << i;
}

// Each change, to the stretched sound and back, joins the sound without a
// gap (a run of silence) or a click (a step no 440 Hz tone makes).
TEST(TempoChange, JoinsTheSoundWithoutAGapOrAClick)
{
    Rig rig(std::make_shared<ToneDisc>(440.0, 75 * 6));
    ASSERT_EQ(rig.player.play(0), DiscPlayer::PlayResult::Playing);
    for (Tempo tempo : {Tempo{0.5, 0}, Tempo{1.0, 0}, Tempo{1.0, 2}, Tempo{0.75, 2}, Tempo{1.0, 0}}) {
        rig.pull(cd::kSampleRate / 2);
        rig.player.setTempo(tempo);
    }
    rig.pull(cd::kSampleRate / 2);
    const auto& r = rig.output->recorded();
    // A 440 Hz sine of amplitude 12000 moves at most 752 a sample.
    constexpr int kLargestStep = 1500;
    int silentRun = 0;
    for (std::size_t i = 1; i < r.size() / 2; ++i) {
        ASSERT_LE(std::abs(r[2 * i] - r[2 * (i - 1)]), kLargestStep) << "frame " << i;
        silentRun = r[2 * i] == 0 ? silentRun + 1 : 0;
        ASSERT_LT(silentRun, 3) << "frame " << i;
    }
}

} // namespace
