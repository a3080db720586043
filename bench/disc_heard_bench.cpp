// The position the device reports against the audio actually heard: a disc
// played through PortAudioOutput into a private PulseAudio null sink, whose
// monitor is recorded; each reported position is compared with the frame the
// recording shows at that moment. Needs pulseaudio, parec and ALSA's pulse
// plugin; skips itself otherwise.
//
//   build/bench/disc_heard_bench
//
// Counters, in ms (positive: the device reports ahead of the sound): the
// median and the extremes of (reported sector's middle - heard frame), over
// the first 100 ms after the play command, from then to 2 s, and over the
// rest; and, for each part, the share of samples within one frame (13.3 ms)
// of the sound; and, for each play, its figures after its first 2 s
// (playN_*) and how many of its samples fell inside its recording
// (playN_compared). A reported sector is 13.3 ms long, so a perfect device
// still shows about +-6.7 ms. underflows: the output's underflows over the
// run. The first iteration plays the process's first stream, which
// PulseAudio may hold for a second or more before it plays.

#include "ProcessFolder.h"
#include "Smoke.h"

#include "disc/CdAudioDevice.h"
#include "disc/DeviceFactory.h"
#include "disc/PortAudioOutput.h"
#include "support/DiscImage.h"
#include "support/HeardPosition.h"
#include "support/PulseNullSink.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <thread>

using namespace qorv;
using namespace qorv::test;

namespace {

std::string ask(MciDevice& device, const char* command)
{
    char answer[64] = {};
    device.sendString(command, answer, sizeof answer);
    return answer;
}

void addCounters(benchmark::State& state, const std::string& prefix, std::vector<double> errors)
{
    if (errors.empty())
        return;
    std::sort(errors.begin(), errors.end());
    const auto within = std::count_if(errors.begin(), errors.end(), [](double e) { return std::abs(e) <= 1000.0 / 75; });
    state.counters[prefix + "_within_frame"] = static_cast<double>(within) / static_cast<double>(errors.size());
    state.counters[prefix + "_median_ms"] = errors[errors.size() / 2];
    state.counters[prefix + "_min_ms"] = errors.front();
    state.counters[prefix + "_max_ms"] = errors.back();
}

void BM_PositionAgainstHeard(benchmark::State& state)
{
    PulseNullSink sink;
    std::string error;
    if (!sink.start(error)) {
        qorv::bench::SkipUnavailable(state, "PulseAudio null sink: " + error);
        return;
    }
    const auto dir = qorv::bench::ProcessFolder("qorv-heard-bench");
    ImageLayout layout;
    layout.tracks = {{75 * 6, 0, true}}; // 6 s
    std::shared_ptr<Disc> disc = OpenImageDisc(WriteDiscImage(dir.string(), "heard", layout), error);
    std::unique_ptr<PortAudioOutput> output = disc ? PortAudioOutput::create("", error) : nullptr;
    if (!output) {
        state.SkipWithError(error.c_str());
        return;
    }
    CdAudioDevice device(nullptr, disc, std::move(output));
    ask(device, "set cdaudio time format msf");

    std::vector<double> opening;
    std::vector<double> early;
    std::vector<double> settled;
    int play = 0;
    for (auto _ : state) {
        ++play;
        if (!sink.startRecording(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ask(device, "play cdaudio from 00:02:00");
        const double start = PulseNullSink::steadySeconds();
        std::vector<PositionSample> firstTenth;
        std::vector<PositionSample> first;
        std::vector<PositionSample> rest;
        while (ask(device, "status cdaudio mode") == "playing" && PulseNullSink::steadySeconds() < start + 10) {
            const double before = PulseNullSink::steadySeconds();
            const std::string p = ask(device, "status cdaudio position");
            const double at = (before + PulseNullSink::steadySeconds()) / 2;
            const std::int32_t lsn = (std::stoi(p.substr(0, 2)) * 60 + std::stoi(p.substr(3, 2))) * 75 + std::stoi(p.substr(6, 2)) - 150;
            (at - start < 0.1 ? firstTenth : at - start < 2.0 ? first : rest).push_back({at, lsn});
            std::this_thread::sleep_for(std::chrono::milliseconds(17));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        const PulseNullSink::Recording recording = sink.stopRecording();
        const std::vector<double> openingErrors = PositionErrorsMs(recording, firstTenth);
        const std::vector<double> firstErrors = PositionErrorsMs(recording, first);
        const std::vector<double> restErrors = PositionErrorsMs(recording, rest);
        opening.insert(opening.end(), openingErrors.begin(), openingErrors.end());
        early.insert(early.end(), firstErrors.begin(), firstErrors.end());
        settled.insert(settled.end(), restErrors.begin(), restErrors.end());
        // How many of this play's samples fell inside its recording.
        state.counters["play" + std::to_string(play) + "_compared"] =
            static_cast<double>(openingErrors.size() + firstErrors.size() + restErrors.size());
        addCounters(state, "play" + std::to_string(play), restErrors);
    }
    addCounters(state, "first_100ms", opening);
    addCounters(state, "to_2s", early);
    addCounters(state, "after_2s", settled);
    state.counters["underflows"] = static_cast<double>(device.player().output().underflows());
    state.SetLabel(static_cast<const PortAudioOutput&>(device.player().output()).name());
}
BENCHMARK(BM_PositionAgainstHeard)->Iterations(qorv::bench::Brief(3, 1))->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
