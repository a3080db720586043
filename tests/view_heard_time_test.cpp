// The heard-time estimate between device reports, on a manual clock: a
// simulated device whose sound runs at real time and which reports the
// sector being heard (rounded down), polled at various paces with jitter.

#include "view/HeardTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using qorv::HeardTime;

namespace {

constexpr double kSector = HeardTime::kSectorMs;
constexpr std::int64_t kMs = 1'000'000;

// The sound: heard track time (ms) at clock time t (ns), playing from
// `startNs` on, standing still from `stallNs` on.
struct Sound {
    std::int64_t startNs = 0;
    double startMs = 0;
    std::int64_t stallNs = INT64_MAX;
    double rate = 1.0; // the sound's clock against the monotonic one
    double at(std::int64_t t) const
    {
        const std::int64_t until = std::min(t, stallNs);
        return until <= startNs ? startMs : startMs + rate * static_cast<double>(until - startNs) / kMs;
    }
    std::int32_t sector(std::int64_t t) const { return static_cast<std::int32_t>(std::floor(at(t) / kSector)); }
};

struct Pace {
    const char* name;
    double reportEveryMs; // mean time between reports
    double jitterMs;      // +- this much
    double rate = 1.0;    // the sound's clock against the monotonic one
    double noiseMs = 0;   // the device's own error in what it reports, +- this much
    double speed = 1.0;   // the tempo the device says it plays at
};

class HeardTimeTest : public ::testing::TestWithParam<Pace> {};

// Between any two reports the estimate is asked at a few moments: it never
// runs backwards, it is never more than one sector past the next report's
// sector end... and after the first second it is within one sector of the
// sound.
TEST_P(HeardTimeTest, FollowsTheSoundNeverBackNeverPastTheNextReport)
{
    const Pace pace = GetParam();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-pace.jitterMs, pace.jitterMs);
    Sound sound{1'000 * kMs, 0.0};
    sound.rate = pace.rate;
    HeardTime heard;

    std::int64_t t = sound.startNs;
    double lastGiven = -1;
    double worst = 0;
    struct Asked {
        std::int64_t at;
        double ms;
    };
    std::vector<Asked> sinceReport;
    std::uniform_real_distribution<double> noise(-pace.noiseMs, pace.noiseMs);
    for (int i = 0; i < 600; ++i) {
        const auto sector = std::max(0, static_cast<std::int32_t>(std::floor((sound.at(t) + noise(random)) / kSector)));
        heard.report(1, sector, true, t, pace.speed);
        // The next report, against every estimate given since the last one.
        const double reportEnd = sector * kSector + kSector;
        for (const Asked& a : sinceReport)
            EXPECT_LE(a.ms, reportEnd + kSector) << pace.name << ": estimate " << a.ms << " at report " << i;
        sinceReport.clear();
        const auto step = static_cast<std::int64_t>((pace.reportEveryMs + jitter(random)) * kMs);
        for (int k = 0; k < 3; ++k) {
            const std::int64_t at = t + step * k / 3;
            const HeardTime::Estimate e = heard.estimate(at);
            ASSERT_TRUE(e.known);
            EXPECT_TRUE(e.playing);
            EXPECT_GE(e.trackMs, lastGiven) << pace.name << ": ran backwards at report " << i;
            lastGiven = e.trackMs;
            sinceReport.push_back({at, e.trackMs});
            if (at - sound.startNs > 1000 * kMs)
                worst = std::max(worst, std::abs(e.trackMs - sound.at(at)));
        }
        t += step;
    }
    EXPECT_LE(worst, kSector + pace.noiseMs) << pace.name << ": worst error " << worst << " ms";
}

INSTANTIATE_TEST_SUITE_P(Paces, HeardTimeTest,
    ::testing::Values(Pace{"every paint", 16.7, 3}, Pace{"twice a sector", 6.7, 2}, Pace{"the main window's tick", 100, 10},
        Pace{"a slow tick", 1000, 50},
        // A sound card's clock a little slow or fast against the system's:
        // the estimate runs ahead or behind and each report corrects it.
        Pace{"a slow sound clock", 16.7, 3, 0.995}, Pace{"a fast sound clock", 16.7, 3, 1.005},
        // A device whose own position wavers by a few ms (a sound server's
        // delay as it settles).
        Pace{"a wavering device", 16.7, 3, 1.0, 5.0},
        // Off the plain tempo the sound runs at its speed.
        Pace{"half speed", 16.7, 3, 0.5, 0, 0.5}, Pace{"half speed on the main window's tick", 100, 10, 0.5, 0, 0.5},
        Pace{"0.75 a little fast", 16.7, 3, 0.75 * 1.005, 0, 0.75}),
    [](const ::testing::TestParamInfo<Pace>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// Polled at the display's pace, the estimate finds where inside the sector
// the sound is, far better than the sector itself.
TEST(HeardTimeEstimate, FindsThePlaceInsideTheSector)
{
    Sound sound{1'000 * kMs, 5'000.0 + 4.0}; // 4 ms into a sector at the start
    HeardTime heard;
    double worst = 0;
    for (std::int64_t t = sound.startNs; t < sound.startNs + 3'000 * kMs; t += 16'700'000) {
        heard.report(2, sound.sector(t), true, t);
        const std::int64_t paint = t + 200'000; // the paint, 0.2 ms after the report
        if (t - sound.startNs > 1'000 * kMs)
            worst = std::max(worst, std::abs(heard.estimate(paint).trackMs - sound.at(paint)));
    }
    EXPECT_LT(worst, 3.0);
}

// A stall (the sound stops, the device still says "playing" and reports the
// same sector at the display's pace): the estimate runs on only to the end
// of that sector and a report's interval, and stays there.
TEST(HeardTimeEstimate, ADeviceThatStandsStillHoldsIt)
{
    Sound sound{1'000 * kMs, 0.0};
    sound.stallNs = sound.startNs + 2'000 * kMs;
    HeardTime heard;
    double highest = 0;
    for (std::int64_t t = sound.startNs; t < sound.startNs + 4'000 * kMs; t += 16'700'000) {
        heard.report(1, sound.sector(t), true, t);
        highest = heard.estimate(t + 16'000'000).trackMs;
    }
    const double stalledSectorEnd = sound.sector(sound.stallNs) * kSector + kSector;
    EXPECT_LE(highest, stalledSectorEnd + 16.0);
    EXPECT_GE(highest, sound.at(sound.stallNs));
}

// Paused: the estimate stands still at once and never goes back; it moves on
// from there when the disc plays again.
TEST(HeardTimeEstimate, StopsWhenPausedAndGoesOnFromThereOnResume)
{
    HeardTime heard;
    std::int64_t t = 1'000 * kMs;
    Sound sound{t, 10'000.0};
    for (; t < sound.startNs + 1'000 * kMs; t += 16'700'000)
        heard.report(1, sound.sector(t), true, t);
    const double before = heard.estimate(t).trackMs;
    heard.report(1, sound.sector(t), false, t);
    const double paused = heard.estimate(t).trackMs;
    EXPECT_GE(paused, before);
    EXPECT_FALSE(heard.estimate(t).playing);
    for (int i = 1; i <= 10; ++i) {
        heard.report(1, sound.sector(t), false, t + i * 100 * kMs);
        EXPECT_EQ(heard.estimate(t + i * 100 * kMs).trackMs, paused);
    }
    // Resumed 1 s later from the same sector.
    const std::int64_t resume = t + 1'000 * kMs;
    Sound again{resume, sound.sector(t) * kSector};
    heard.report(1, again.sector(resume), true, resume);
    const double first = heard.estimate(resume + 10 * kMs).trackMs;
    EXPECT_GE(first, paused);
    EXPECT_LE(first, paused + 10 + kSector);
}

// Another track, or a seek back: the estimate starts again from the report
// (the sector's start), backwards too.
TEST(HeardTimeEstimate, AJumpStartsAfresh)
{
    HeardTime heard;
    std::int64_t t = 1'000 * kMs;
    for (int i = 0; i < 100; ++i, t += 16'700'000)
        heard.report(3, 7'500 + i * 5 / 4, true, t);
    heard.report(4, 0, true, t);
    HeardTime::Estimate e = heard.estimate(t);
    EXPECT_EQ(e.track, 4);
    EXPECT_EQ(e.trackMs, 0);
    t += 16'700'000;
    heard.report(4, 1, true, t);
    heard.report(4, 1, true, t + 20 * kMs);
    heard.report(4, 225, true, t + 40 * kMs); // a seek 3 s on
    EXPECT_NEAR(heard.estimate(t + 40 * kMs).trackMs, 225 * kSector, 0.01);
    heard.report(4, 75, true, t + 60 * kMs); // and back
    EXPECT_NEAR(heard.estimate(t + 60 * kMs).trackMs, 75 * kSector, 0.01);
}

} // namespace
