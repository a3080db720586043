// The speed and key stage on a real audio path: a disc of tone bursts played
// by PortAudioOutput into a private PulseAudio null sink, as the disc is, at
// half and three-quarter speed and three semitones up, in one recording. The bursts' onsets in
// the recording say how long the play lasted and where the sound was when
// the device reported each position. Skipped where PulseAudio cannot start.

#include "disc/CdAudioDevice.h"
#include "disc/CdFormat.h"
#include "disc/PortAudioOutput.h"
#include "disc/TempoControl.h"
#include "support/PulseNullSink.h"
#include "support/ToneDisc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using namespace qorv;
using namespace qorv::test;

namespace {

constexpr double kHertz = 440.0;
constexpr double kPeriod = 0.5; // a burst starts every half second of disc time
constexpr double kBurst = 0.12;
constexpr int kSectors = 75 * 4;

// The tone sounds in bursts: one starts every half second from 0.5 s on.
std::shared_ptr<ToneDisc> BurstDisc()
{
    return std::make_shared<ToneDisc>(kHertz, kSectors,
                                      [](double t) { return t >= kPeriod / 2 && std::fmod(t, kPeriod) < kBurst; });
}

std::string send(MciDevice& device, const char* command)
{
    char answer[64] = {};
    device.sendString(command, answer, sizeof answer);
    return answer;
}

double DiscSecondsOf(const std::string& msf) // the middle of the sector an MSF answer names
{
    const int lsn = (std::stoi(msf.substr(0, 2)) * 60 + std::stoi(msf.substr(3, 2))) * 75 + std::stoi(msf.substr(6, 2)) - 150;
    return (lsn + 0.5) / 75.0;
}

struct Reported {
    double seconds; // steady clock
    double disc;    // disc seconds
};

struct Play {
    Tempo tempo;
    std::vector<Reported> reports;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? NAN : v[v.size() / 2];
}

// The disc time reported at steady time `t`, between the two reports around it.
double ReportedAt(const std::vector<Reported>& reports, double t)
{
    for (std::size_t i = 1; i < reports.size(); ++i) {
        if (reports[i].seconds >= t) {
            const Reported& a = reports[i - 1];
            const Reported& b = reports[i];
            return a.disc + (b.disc - a.disc) * (t - a.seconds) / (b.seconds - a.seconds);
        }
    }
    return NAN;
}

TEST(TempoOnTheSink, SlowAndShiftedPlaysLastAndSoundAsAskedAndThePositionFollowsTheSound)
{
    PulseNullSink sink;
    std::string why;
    if (!sink.start(why))
        GTEST_SKIP() << "PulseAudio null sink unavailable: " << why;
    std::string error;
    std::unique_ptr<PortAudioOutput> output = PortAudioOutput::create("", error);
    ASSERT_TRUE(output) << error;
    CdAudioDevice device(nullptr, BurstDisc(), std::move(output));
    ASSERT_NE(device.tempoControl(), nullptr);

    ASSERT_TRUE(sink.startRecording(error)) << error;
    std::vector<Play> plays{{{1.0, 0}, {}}, {{0.5, 0}, {}}, {{0.75, 0}, {}}, {{1.0, 3}, {}}};
    for (Play& play : plays) {
        device.tempoControl()->setTempo(play.tempo);
        send(device, "play cdaudio from 00:02:00");
        const double deadline = PulseNullSink::steadySeconds() + 12;
        while (send(device, "status cdaudio mode") == "playing" && PulseNullSink::steadySeconds() < deadline) {
            const double before = PulseNullSink::steadySeconds();
            const double disc = DiscSecondsOf(send(device, "status cdaudio position"));
            play.reports.push_back({(before + PulseNullSink::steadySeconds()) / 2, disc});
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Half a second of quiet between the plays.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_TRUE(sink.waitUntilRecorded(PulseNullSink::steadySeconds())) << "the recorder fell behind";
    const PulseNullSink::Recording recording = sink.stopRecording();
    const std::vector<std::int16_t>& r = recording.samples;
    const std::size_t frames = r.size() / 2;

    double plainError = NAN;
    for (const Play& play : plays) {
        SCOPED_TRACE("speed " + std::to_string(play.tempo.speed) + " key " + std::to_string(play.tempo.semitones));
        ASSERT_GT(play.reports.size(), 20u);
        // The bursts' onsets during this play: sound after 50 ms of quiet.
        std::vector<std::size_t> onsets;
        const auto frameOf = [&](double seconds) {
            return static_cast<std::size_t>(std::clamp((seconds - recording.frameZeroSeconds) * cd::kSampleRate, 0.0,
                                                       static_cast<double>(frames)));
        };
        std::size_t quiet = 0;
        for (std::size_t i = frameOf(play.reports.front().seconds); i < frameOf(play.reports.back().seconds + 0.3); ++i) {
            if (std::abs(r[2 * i]) > 3000) {
                if (quiet > cd::kSampleRate / 20)
                    onsets.push_back(i);
                quiet = 0;
            } else {
                ++quiet;
            }
        }
        // Bursts at 0.5, 1.0, ... 3.5 s of disc time (the first ones may
        // fall in the sound server's start of the stream).
        ASSERT_GE(onsets.size(), 5u);
        std::vector<double> spacing, errors;
        for (std::size_t k = 0; k < onsets.size(); ++k) {
            const double heardAt = recording.frameZeroSeconds + static_cast<double>(onsets[k]) / cd::kSampleRate;
            const double reported = ReportedAt(play.reports, heardAt);
            if (std::isnan(reported))
                continue;
            const double burst = std::round(reported / kPeriod) * kPeriod;
            errors.push_back((reported - burst) * 1000.0);
            if (k > 0)
                spacing.push_back(static_cast<double>(onsets[k] - onsets[k - 1]) / cd::kSampleRate);
        }
        const double expectedSpacing = kPeriod / play.tempo.speed;
        EXPECT_NEAR(Median(spacing), expectedSpacing, 0.01 * expectedSpacing);
        const std::size_t middle = onsets[onsets.size() / 2];
        const auto burstFrames = static_cast<std::size_t>(kBurst / play.tempo.speed * cd::kSampleRate);
        const double hertz = ToneFrequency(r, middle + burstFrames / 4, middle + 3 * burstFrames / 4);
        EXPECT_NEAR(hertz, kHertz * play.tempo.pitchScale(), 0.01 * kHertz * play.tempo.pitchScale());

        std::sort(errors.begin(), errors.end());
        const double median = Median(errors);
        std::printf("speed %.2f key %+d: %zu onsets, position - heard median %.1f ms, range %.1f .. %.1f ms\n",
                    play.tempo.speed, play.tempo.semitones, errors.size(), median, errors.front(), errors.back());
        // Against the same path as the disc is, the stage adds at most two
        // frames (26.7 ms) of error: what the sound server adds is the same
        // for all three plays.
        if (play.tempo.plain())
            plainError = median;
        else
            EXPECT_LE(std::abs(median - plainError), 2000.0 / 75.0);
    }
}

} // namespace
