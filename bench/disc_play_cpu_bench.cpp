// The cost of playing with NullOutput: CPU time of the whole process (reader
// thread, output thread) per second of audio played in real time, and the
// resident memory at the start and the end of a long play.
//
//   build/bench/disc_play_cpu_bench

#include "disc/CdAudioDevice.h"
#include "disc/DeviceFactory.h"
#include "disc/NullOutput.h"
#include "disc/SteadyClock.h"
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

// Plays a 60 s image for range(0) seconds of real time.
void BM_PlayWithNullOutput(benchmark::State& state)
{
    // Written once: writing it again would leave the writer's 10 MB buffer
    // in the heap and blur the resident-memory figures of later runs.
    static const std::string image = [] {
        const auto dir = std::filesystem::temp_directory_path() / "qorv-cpu-bench";
        std::filesystem::create_directories(dir);
        test::ImageLayout layout;
        layout.tracks = {{75 * 30, 0, true}, {75 * 30, 0, true}};
        return test::WriteDiscImage(dir.string(), "cpu", layout);
    }();
    std::string error;
    std::shared_ptr<Disc> disc = OpenImageDisc(image, error);
    if (!disc) {
        state.SkipWithError(error.c_str());
        return;
    }
    CdAudioDevice device(nullptr, disc, std::make_unique<NullOutput>(kClock, NullOutput::Pumping::Thread));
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
    state.SetLabel("played to " + reached);
}
BENCHMARK(BM_PlayWithNullOutput)->Arg(5)->Arg(50)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
