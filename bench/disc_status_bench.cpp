// What one status query costs, against a disc image and against a disc whose
// every read sleeps: the query must not wait for the disc.
//
//   build/bench/disc_status_bench

#include "ProcessFolder.h"
#include "disc/CdAudioDevice.h"
#include "disc/DeviceFactory.h"
#include "disc/NullOutput.h"
#include "disc/SteadyClock.h"
#include "support/DiscImage.h"
#include "support/FakeDisc.h"

#include <benchmark/benchmark.h>

#include <filesystem>

using namespace qorv;

namespace {

// Times single status commands sent as text to a CdAudioDevice, which is built afresh in each
// benchmark call over one of two discs and a NullOutput driven by this shared clock. Setup
// commands go out before the timed loop, so only the query itself is measured.
const SteadyClock kClock;

std::string imagePath()
{
    // The static local writes the image on the first call only; later benchmark runs reopen the
    // same file.
    static const std::string path = [] {
        const auto dir = qorv::bench::ProcessFolder("qorv-status-bench");
        test::ImageLayout layout;
        // Two tracks of 750 frames, 10 s each at 75 frames a second.
        layout.tracks = {{750, 0, true}, {750, 0, true}};
        return test::WriteDiscImage(dir.string(), "bench", layout);
    }();
    return path;
}

std::shared_ptr<Disc> makeDisc(bool slow)
{
    if (slow) {
        auto disc = std::make_shared<test::FakeDisc>(test::EvenToc(3, 75 * 60));
        // A query that waited for even one read would show as about 200,000 in the microsecond
        // results, so a dependence on the disc can't be missed.
        disc->setReadDelay(std::chrono::milliseconds(200)); // a drive spinning up, every read
        return disc;
    }
    std::string error;
    return OpenImageDisc(imagePath(), error);
}

// range(0): 1 = the slow disc; range(1): 1 = playing while queried.
void BM_StatusPosition(benchmark::State& state)
{
    CdAudioDevice device(nullptr, makeDisc(state.range(0) == 1),
        std::make_unique<NullOutput>(kClock, NullOutput::Pumping::Thread));
    char answer[64];
    device.sendString("set cdaudio time format tmsf", answer, sizeof answer);
    // Sent outside the loop, so whatever starting playback costs is not counted.
    if (state.range(1) == 1)
        device.sendString("play cdaudio", answer, sizeof answer);
    for (auto _ : state) {
        const std::uint32_t code = device.sendString("status cdaudio position", answer, sizeof answer);
        benchmark::DoNotOptimize(code);
        benchmark::DoNotOptimize(answer);
    }
    state.SetLabel(std::string(state.range(0) == 1 ? "slow disc" : "image") + (state.range(1) == 1 ? ", playing" : ", stopped"));
}
// Four runs: each disc, stopped and playing.
BENCHMARK(BM_StatusPosition)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_StatusLength(benchmark::State& state)
{
    CdAudioDevice device(nullptr, makeDisc(state.range(0) == 1),
        std::make_unique<NullOutput>(kClock, NullOutput::Pumping::Thread));
    char answer[64];
    device.sendString("play cdaudio", answer, sizeof answer);
    for (auto _ : state) {
        const std::uint32_t code = device.sendString("status cdaudio length", answer, sizeof answer);
        benchmark::DoNotOptimize(code);
    }
    state.SetLabel(state.range(0) == 1 ? "slow disc, playing" : "image, playing");
}
// Only the disc varies here, since playback is started in both runs.
BENCHMARK(BM_StatusLength)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
