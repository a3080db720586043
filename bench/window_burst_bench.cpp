// The window timing a song: the demo disc playing (silent output, real
// time), the 100 ms tick running, and the recorder pressed 5 times a second
// (page switch and character advance in turn) for 10 s (1 s in a smoke run),
// on a 50 MB and on a 1 KB lyrics data file, one after the other.
//
//   build/bench/window_burst_bench
//
// Counters per file: ticks seen, tick periods lost (a gap between ticks of
// 1.5 periods or more loses all but one), the longest gap between ticks
// (ms), the saves the writer made during the burst and per second, and the
// time from a press to the end of the save that put it on disk (median and
// most, ms). The files go to the folder named by QORV_BENCH_DIR, else the
// current one.

#include "QtBenchmarkMain.h"
#include "SaveWatch.h"
#include "datafile.h"

#include "app/DataFolder.h"
#include "disc/CdAudio.h"
#include "disc/DeviceFactory.h"
#include "profile/ProfileSaving.h"
#include "profile/ProgramDirectory.h"
#include "support/FileBytes.h"
#include "window/FormMain.h"

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <sstream>
#include <vector>

namespace {

using namespace qorv;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

std::filesystem::path BenchFolder(const char* name)
{
    const char* base = std::getenv("QORV_BENCH_DIR");
    std::filesystem::path folder = std::filesystem::path(base && *base ? base : ".") / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void BM_TimingASong(benchmark::State& state, bool large)
{
    const std::filesystem::path demo = ProgramDirectory().parent_path() / "bin" / "demo";
    const std::filesystem::path folder = BenchFolder(large ? "burst-bench-50MB" : "burst-bench-1KB");
    const std::string lyrics = ProfilePath(folder, kLyricsFileName);
    if (large)
        bench::WriteLargeDataFile(lyrics);
    else
        bench::WriteSmallDataFile(lyrics);
    const std::string demoLyrics = test::ReadBytes((demo / "qorv-demo.qlt").string());
    if (demoLyrics.empty()) {
        state.SkipWithError("no demo disc: build it first");
        return;
    }
    test::WriteBytes(lyrics, test::ReadBytes(lyrics) + demoLyrics);

    DeviceSettings settings;
    settings.image = (demo / "qorv-demo.cue").string();
    settings.output = "none";
    std::ostringstream diagnostics;
    const std::unique_ptr<MciDevice> device = CreateCdAudioDevice(settings, diagnostics);
    CdAudio cd(*device);
    const std::chrono::milliseconds burst{bench::Brief(10000, 1000)};
    bench::SaveWatch watch(lyrics);

    std::mutex mutex;
    std::vector<Clock::time_point> savedAt; // by edit number - 1: when its save ended
    int saves = 0;
    SetAfterSaveHookForTesting([&](const std::string& path, std::uint64_t upTo) {
        if (path != lyrics)
            return;
        std::lock_guard lock(mutex);
        ++saves;
        const auto now = Clock::now();
        while (savedAt.size() < upTo)
            savedAt.push_back(now);
    });

    for (auto _ : state) {
        FormMain window(cd, folder, [] {});
        window.show();
        std::vector<Clock::time_point> ticks;
        QObject::connect(window.timer1(), &QTimer::timeout, [&] { ticks.push_back(Clock::now()); });
        std::vector<std::pair<std::uint64_t, Clock::time_point>> presses; // edit number after the press
        window.commandPlayClick();

        QTimer presser;
        presser.setTimerType(Qt::PreciseTimer);
        presser.setInterval(200);
        QObject::connect(&presser, &QTimer::timeout, [&] {
            if (presses.size() % 2 == 0)
                window.commandPageKirikae()->click();
            else
                window.commandMojiOkuri()->click();
            presses.emplace_back(IniEditsMade(lyrics), Clock::now());
        });
        {
            std::lock_guard lock(mutex);
            saves = 0;
        }
        presser.start();
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(burst.count()), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
        presser.stop();
        int savesDuringBurst = 0;
        {
            std::lock_guard lock(mutex);
            savesDuringBurst = saves;
        }
        std::string error;
        if (!watch.allSaved(std::chrono::seconds(30), error)) {
            state.SkipWithError(error.c_str());
            break;
        }

        const double period = window.timer1()->interval();
        double longest = 0;
        int lost = 0;
        for (std::size_t i = 1; i < ticks.size(); ++i) {
            const double gap = Ms(ticks[i] - ticks[i - 1]);
            longest = std::max(longest, gap);
            if (gap >= 1.5 * period)
                lost += static_cast<int>(gap / period + 0.5) - 1;
        }
        std::vector<double> toDisk;
        {
            std::lock_guard lock(mutex);
            for (const auto& [number, at] : presses)
                if (number >= 1 && number <= savedAt.size())
                    toDisk.push_back(Ms(savedAt[number - 1] - at));
        }
        std::sort(toDisk.begin(), toDisk.end());
        state.counters["ticks"] = static_cast<double>(ticks.size());
        state.counters["tick_periods_lost"] = lost;
        state.counters["longest_tick_gap_ms"] = longest;
        state.counters["presses"] = static_cast<double>(presses.size());
        state.counters["saves"] = savesDuringBurst;
        state.counters["saves_per_s"] = savesDuringBurst / std::chrono::duration<double>(burst).count();
        if (!toDisk.empty()) {
            state.counters["press_to_disk_median_ms"] = toDisk[toDisk.size() / 2];
            state.counters["press_to_disk_max_ms"] = toDisk.back();
        }
    }
    SetAfterSaveHookForTesting(nullptr);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(lyrics)) / 1e6;
}
BENCHMARK_CAPTURE(BM_TimingASong, data_50MB, true)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TimingASong, small_1KB, false)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return qorv::bench::RunQtBenchmarks(argc, argv);
}
