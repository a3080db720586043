// Rips (CUE + FLAC): opening an 80-minute rip of 20 tracks, the cost of
// playing FLAC next to playing the same audio as a BIN, and the time from
// "play cdaudio from 12" to the first sound's worth of audio in the ring.
//
//   build/bench/disc_rip_bench
//
// The rips are written once into the temporary folder (qorv-rip-bench) and
// kept for later runs.

#include "Smoke.h"

#include "disc/CdAudioDevice.h"
#include "disc/DeviceFactory.h"
#include "disc/ImageDisc.h"
#include "disc/NullOutput.h"
#include "disc/SteadyClock.h"
#include "support/AudioFiles.h"
#include "support/DiscImage.h"
#include "support/ManualClock.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <thread>

using namespace qorv;
namespace fs = std::filesystem;

namespace {

const SteadyClock kClock;
// A smoke run makes shorter files: in a folder of its own, so that a
// measuring run never takes them for its own.
const fs::path kFolder = fs::temp_directory_path() / bench::Brief<std::string>("qorv-rip-bench", "qorv-rip-bench-smoke");

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// `seconds` of a melody-like signal: two drifting tones and a little noise,
// so FLAC has real work to do.
std::vector<std::int16_t> music(int seconds, int seed)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds) * 44100 * 2);
    std::uint32_t noise = 12345u + static_cast<std::uint32_t>(seed);
    for (std::size_t i = 0; i < samples.size() / 2; ++i) {
        const double t = static_cast<double>(i) / 44100.0;
        noise = noise * 1664525u + 1013904223u;
        const double v = 6000 * std::sin(2 * M_PI * (220 + 20 * seed + 5 * std::sin(t)) * t)
            + 3000 * std::sin(2 * M_PI * 331 * t) + static_cast<double>(static_cast<int>(noise >> 20) - 2048);
        samples[2 * i] = static_cast<std::int16_t>(v);
        samples[2 * i + 1] = static_cast<std::int16_t>(-v);
    }
    return samples;
}

// 20 tracks of 4 minutes, one FLAC file each.
std::string longRip()
{
    static const std::string cue = [] {
        fs::create_directories(kFolder);
        const fs::path path = kFolder / "long.cue";
        if (fs::exists(path))
            return path.string();
        std::string text = "TITLE \"80 minutes\"\n";
        for (int t = 1; t <= 20; ++t) {
            char name[32];
            std::snprintf(name, sizeof name, "long-%02d.flac", t);
            test::WriteAudioFile((kFolder / name).string(), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, music(bench::Brief(240, 3), t));
            char track[16];
            std::snprintf(track, sizeof track, "%02d", t);
            text += std::string("FILE \"") + name + "\" WAVE\n  TRACK " + track + " AUDIO\n    INDEX 01 00:00:00\n";
        }
        std::ofstream(path) << text;
        return path.string();
    }();
    return cue;
}

// The same 60 s as a BIN and as two FLAC files.
std::pair<std::string, std::string> binAndFlac()
{
    static const auto paths = [] {
        fs::create_directories(kFolder);
        const std::vector<std::int16_t> audio = music(60, 0);
        std::ofstream(kFolder / "same.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(audio.data()), static_cast<std::streamsize>(audio.size() * 2));
        std::ofstream(kFolder / "same-bin.cue") << "FILE \"same.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                                   "  TRACK 02 AUDIO\n    INDEX 01 00:30:00\n";
        test::WriteAudioFile((kFolder / "same-1.flac").string(), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, test::Sectors(audio, 0, 2250));
        test::WriteAudioFile((kFolder / "same-2.flac").string(), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, test::Sectors(audio, 2250, 4500));
        std::ofstream(kFolder / "same-flac.cue") << "FILE \"same-1.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                                    "FILE \"same-2.flac\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n";
        return std::make_pair((kFolder / "same-bin.cue").string(), (kFolder / "same-flac.cue").string());
    }();
    return paths;
}

void BM_OpenLongFlacRip(benchmark::State& state)
{
    const std::string cue = longRip();
    double cpu = 0;
    std::string key;
    for (auto _ : state) {
        const double before = cpuSeconds();
        std::string error;
        const std::unique_ptr<ImageDisc> disc = ImageDisc::open(cue, error);
        cpu += cpuSeconds() - before;
        if (!disc) {
            state.SkipWithError(error.c_str());
            return;
        }
        key = std::to_string(disc->toc().tracks.size()) + " tracks, lead-out LSN " + std::to_string(disc->toc().leadoutLsn);
    }
    state.counters["cpu_ms"] = 1000.0 * cpu / static_cast<double>(state.iterations());
    state.SetLabel(key);
}
BENCHMARK(BM_OpenLongFlacRip)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): 0 = the BIN, 1 = the FLAC rip of the same audio; 10 s of real
// time each, played as the window plays it (a position query every 100 ms).
void BM_PlayBinOrFlac(benchmark::State& state)
{
    const auto [bin, flac] = binAndFlac();
    std::string error;
    std::shared_ptr<Disc> disc = OpenImageDisc(state.range(0) == 0 ? bin : flac, error);
    if (!disc) {
        state.SkipWithError(error.c_str());
        return;
    }
    CdAudioDevice device(nullptr, disc, std::make_unique<NullOutput>(kClock, NullOutput::Pumping::Thread));
    const std::chrono::seconds playing{bench::Brief(10, 1)};
    char answer[64];
    double cpu = 0;
    for (auto _ : state) {
        device.sendString("play cdaudio from 00:02:00", answer, sizeof answer);
        const double before = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < playing) {
            device.sendString("status cdaudio position", answer, sizeof answer);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        cpu = cpuSeconds() - before;
        device.sendString("stop cdaudio", answer, sizeof answer);
    }
    state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / std::chrono::duration<double>(playing).count();
    state.SetLabel(state.range(0) == 0 ? "BIN" : "FLAC");
}
BENCHMARK(BM_PlayBinOrFlac)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The decoding itself: CPU time to read the 60 s disc once, as a share of
// one core at real time.
void BM_ReadWholeDisc(benchmark::State& state)
{
    const auto [bin, flac] = binAndFlac();
    std::string error;
    std::shared_ptr<Disc> disc = OpenImageDisc(state.range(0) == 0 ? bin : flac, error);
    if (!disc) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<std::int16_t> buffer(8 * 588 * 2);
    double cpu = 0;
    for (auto _ : state) {
        const double before = cpuSeconds();
        for (std::int32_t lsn = 0; lsn + 8 <= disc->toc().leadoutLsn; lsn += 8)
            disc->readSectors(lsn, 8, buffer.data());
        cpu += cpuSeconds() - before;
    }
    state.counters["cpu_percent_of_a_core_at_real_time"] = 100.0 * cpu / static_cast<double>(state.iterations()) / 60.0;
    state.SetLabel(state.range(0) == 0 ? "BIN" : "FLAC");
}
BENCHMARK(BM_ReadWholeDisc)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// From "play cdaudio from 12" to 4,096 frames in the ring (what a sound
// card's first period takes): the decoder's seek plus the first reads.
void BM_PlayFrom12(benchmark::State& state)
{
    std::string error;
    std::shared_ptr<Disc> disc = OpenImageDisc(longRip(), error);
    if (!disc) {
        state.SkipWithError(error.c_str());
        return;
    }
    static test::ManualClock clock;
    CdAudioDevice device(nullptr, disc, std::make_unique<NullOutput>(clock, NullOutput::Pumping::Manual));
    char answer[64];
    device.sendString("set cdaudio time format tmsf", answer, sizeof answer);
    int track = 12;
    for (auto _ : state) {
        // Alternating with track 5, so each play seeks afresh.
        const std::string command = "play cdaudio from " + std::to_string(track);
        device.sendString(command.c_str(), answer, sizeof answer);
        if (!device.player().waitForBuffered(4096, std::chrono::seconds(2)))
            state.SkipWithError("no audio within 2 s");
        state.PauseTiming();
        device.sendString("stop cdaudio", answer, sizeof answer);
        track = track == 12 ? 5 : 12;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlayFrom12)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
