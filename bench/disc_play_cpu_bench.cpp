// The cost of playing with NullOutput: CPU time of the whole process (reader
// thread, output thread, and the speed and key stage) per second of audio
// played in real time, and the resident memory at the start and the end of a
// long play. The second argument is the tempo: 0 as the disc is, 1 half
// speed, 2 three-quarter speed, 3 full speed three semitones up; the four run
// side by side in one run for their ratios.
//
//   build/bench/disc_play_cpu_bench

#include "ProcessFolder.h"
#include "Smoke.h"

#include "disc/CdAudioDevice.h"
#include "disc/DeviceFactory.h"
#include "disc/NullOutput.h"
#include "disc/SteadyClock.h"
#include "disc/TempoControl.h"
#include "support/DiscImage.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <thread>

using namespace qorv;

namespace {

const SteadyClock kClock;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Resident set size in KiB, from /proc/self/statm.
double residentKib()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

const Tempo kTempos[] = {{1.0, 0}, {0.5, 0}, {0.75, 0}, {1.0, 3}};

// Plays a 60 s image for range(0) seconds of real time at tempo range(1):
// the generated image as the disc is, the demo disc's music (73 s) through
// the speed and key stage, whose cost depends on what it stretches.
void BM_PlayWithNullOutput(benchmark::State& state)
{
    const bool music = state.range(2) != 0;
    static const std::string demo = std::string(QORV_BIN_DIR) + "/demo/qorv-demo.cue";
    // Written once: writing it again would leave the writer's 10 MB buffer
    // in the heap and blur the resident-memory figures of later runs.
    static const std::string generated = [] {
        const auto dir = qorv::bench::ProcessFolder("qorv-cpu-bench");
        test::ImageLayout layout;
        layout.tracks = {{75 * 30, 0, true}, {75 * 30, 0, true}};
        return test::WriteDiscImage(dir.string(), "cpu", layout);
    }();
    const std::string& image = music ? demo : generated;
    std::string error;
    std::shared_ptr<Disc> disc = OpenImageDisc(image, error);
    if (!disc) {
        state.SkipWithError(error.c_str());
        return;
    }
    CdAudioDevice device(nullptr, disc, std::make_unique<NullOutput>(kClock, NullOutput::Pumping::Thread));
    const Tempo tempo = kTempos[state.range(1)];
    device.tempoControl()->setTempo(tempo);
    char answer[64];
    const auto seconds = std::chrono::seconds(state.range(0));
    double cpu = 0;
    double kibAtStart = 0;
    double kibAtEnd = 0;
    std::string reached;
    for (auto _ : state) {
        device.sendString("set cdaudio time format msf", answer, sizeof answer);
        device.sendString("play cdaudio from 00:02:00", answer, sizeof answer);
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the ring is full
        kibAtStart = residentKib();
        const double before = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < seconds) {
            // As the window does: one position query every 100 ms.
            device.sendString("status cdaudio position", answer, sizeof answer);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        cpu = cpuSeconds() - before;
        kibAtEnd = residentKib();
        device.sendString("set cdaudio time format tmsf", answer, sizeof answer);
        device.sendString("status cdaudio position", answer, sizeof answer);
        reached = answer;
        device.sendString("stop cdaudio", answer, sizeof answer);
    }
    state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / static_cast<double>(state.range(0));
    state.counters["rss_kib_start"] = kibAtStart;
    state.counters["rss_kib_end"] = kibAtEnd;
    state.SetLabel("speed " + std::to_string(tempo.speed).substr(0, 4) + " key " + std::to_string(tempo.semitones) +
                   ", played to " + reached);
}
BENCHMARK(BM_PlayWithNullOutput)
    ->Args({bench::Brief(5, 1), 0, 0})
    ->Args({bench::Brief(50, 1), 0, 0})
    ->Args({bench::Brief(10, 1), 0, 1})
    ->Args({bench::Brief(10, 1), 1, 1})
    ->Args({bench::Brief(10, 1), 2, 1})
    ->Args({bench::Brief(10, 1), 3, 1})
    ->Args({bench::Brief(10, 1), 0, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
