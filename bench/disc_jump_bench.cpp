// From "play cdaudio from" to the first sound of its target at a PulseAudio
// null sink, and to the position moving on from the target: a generated disc
// played through PortAudioOutput (ALSA's default device, ALSA's pulse plugin)
// into a private PulseAudio server, whose sink monitor is recorded. Needs
// pulseaudio, parec and ALSA's pulse plugin; skips itself otherwise.
//
//   build/bench/disc_jump_bench
//
// BM_PlayFromStopped plays from a stopped disc; BM_JumpWhilePlaying sends the
// command while the disc plays elsewhere (the recorder's jumps);
// BM_JumpWhilePlayingIdleSink does so with a recorder that lets the sink
// idle far ahead (position_moves only). Counters, in
// ms after the command (medians and the worst over the iterations):
// first_sound_* when the sink first played a frame of the target's second,
// position_moves_* when "status cdaudio position" first left the target's
// sector (one sector, 13.3 ms, after the sound at best). underflows counts
// the output's underflows over all iterations, as "status cdaudio underflows"
// reports them. Every iteration plays a new stream; the first one is the
// process's first.

#include "disc/CdAudioDevice.h"
#include "disc/DeviceFactory.h"
#include "disc/PortAudioOutput.h"
#include "support/DiscImage.h"
#include "support/PulseNullSink.h"

#include "Smoke.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <thread>

using namespace qorv;
using namespace qorv::test;

namespace {

std::string ask(MciDevice& device, const std::string& command)
{
    char answer[64] = {};
    device.sendString(command, answer, sizeof answer);
    return answer;
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void addFigures(benchmark::State& state, const std::string& name, std::vector<double> values)
{
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    state.counters[name + "_median_ms"] = values[values.size() / 2];
    state.counters[name + "_max_ms"] = values.back();
    state.counters[name + "_min_ms"] = values.front();
}

void MeasureJumps(benchmark::State& state, bool whilePlaying, int recorderLatencyMs = 2)
{
    PulseNullSink sink;
    std::string error;
    if (!sink.start(error)) {
        qorv::bench::SkipUnavailable(state, "PulseAudio null sink: " + error);
        return;
    }
    const auto dir = std::filesystem::temp_directory_path() / "qorv-jump-bench";
    std::filesystem::create_directories(dir);
    ImageLayout layout;
    layout.tracks = {{75 * 60, 0, true}}; // 60 s
    std::shared_ptr<Disc> disc = OpenImageDisc(WriteDiscImage(dir.string(), "jump", layout), error);
    std::unique_ptr<PortAudioOutput> output = disc ? PortAudioOutput::create("", error) : nullptr;
    if (!output) {
        state.SkipWithError(error.c_str());
        return;
    }
    CdAudioDevice device(nullptr, disc, std::move(output));
    ask(device, "set cdaudio time format tmsf");

    std::vector<double> firstSound;
    std::vector<double> positionMoves;
    int second = 10;
    for (auto _ : state) {
        if (!sink.startRecording(error, recorderLatencyMs)) {
            state.SkipWithError(error.c_str());
            return;
        }
        sleepMs(300); // the recorder is connected
        if (whilePlaying) {
            ask(device, "play cdaudio from 01:00:02:00");
            sleepMs(1500);
        }
        char target[16];
        std::snprintf(target, sizeof target, "01:00:%02d:00", second);
        const std::int32_t targetLsn = second * 75;
        const double sent = PulseNullSink::steadySeconds();
        ask(device, std::string("play cdaudio from ") + target);
        double moved = 0;
        while (PulseNullSink::steadySeconds() < sent + 3) {
            if (ask(device, "status cdaudio position") != target) {
                moved = PulseNullSink::steadySeconds();
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        while (PulseNullSink::steadySeconds() < sent + 2.5)
            sleepMs(10);
        ask(device, "stop cdaudio");
        sleepMs(300);
        const PulseNullSink::Recording recording = sink.stopRecording();

        // The first recorded frame of the target's second.
        const auto low = static_cast<std::uint32_t>(targetLsn * 588);
        const std::uint32_t high = low + 44100;
        const std::vector<std::int16_t>& r = recording.samples;
        for (std::size_t i = 0; i + 1 < r.size(); i += 2) {
            const std::uint32_t frame = FrameIndexOf(r[i], r[i + 1]);
            if (frame >= low && frame < high) {
                // When that frame played, as if the target's first frame had.
                const double at = recording.frameZeroSeconds + static_cast<double>(i / 2) / 44100.0
                    - static_cast<double>(frame - low) / 44100.0;
                firstSound.push_back((at - sent) * 1000.0);
                break;
            }
        }
        if (moved > 0)
            positionMoves.push_back((moved - sent) * 1000.0);
        if (recorderLatencyMs > 100)
            firstSound.clear(); // the arrivals' times are too coarse to time the sound
        second += 5;
    }
    addFigures(state, "first_sound", firstSound);
    addFigures(state, "position_moves", positionMoves);
    state.counters["heard"] = static_cast<double>(firstSound.size());
    const std::string underflows = ask(device, "status cdaudio underflows");
    state.counters["underflows"] = underflows.empty() ? -1.0 : std::stod(underflows);
    state.SetLabel(static_cast<const PortAudioOutput&>(device.player().output()).name());
}

void BM_PlayFromStopped(benchmark::State& state)
{
    MeasureJumps(state, false);
}
BENCHMARK(BM_PlayFromStopped)->Iterations(qorv::bench::Brief(6, 1))->Unit(benchmark::kSecond)->UseRealTime();

void BM_JumpWhilePlaying(benchmark::State& state)
{
    MeasureJumps(state, true);
}
BENCHMARK(BM_JumpWhilePlaying)->Iterations(qorv::bench::Brief(6, 1))->Unit(benchmark::kSecond)->UseRealTime();

// The same with a recorder that asks for 2 s of latency: the sink then idles
// far ahead, as a sink with no recorder does, and a new stream waits there.
void BM_JumpWhilePlayingIdleSink(benchmark::State& state)
{
    MeasureJumps(state, true, 2000);
}
BENCHMARK(BM_JumpWhilePlayingIdleSink)->Iterations(qorv::bench::Brief(6, 1))->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
