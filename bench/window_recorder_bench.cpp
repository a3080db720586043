// What one recorder press costs the window's thread: the page switch (one
// position query, reads of the line's old keys, one write) and the character
// advance (two position queries, one write), and what an undo and a nudge of
// the last time cost beside them (each one write), on a ~50 MB, a ~5 MB and
// a ~1 KB lyrics data file, side by side. Each runs on the calling thread
// from start to end, so its wall time is the time the window cannot paint or
// tick. The writes are saved by the profile layer's writer thread meanwhile
// (its saves compete for the machine, as in the program); after the run every
// press must be on disk. Between timed presses an untimed undo puts the
// recorder back, so every press writes the same key.
//
// The files go to the folder named by QORV_BENCH_DIR, else the current one:
// durable write times depend on that folder's file system and disk.

#include "MemoryDrive.h"
#include "QtBenchmarkMain.h"
#include "SaveWatch.h"
#include "datafile.h"

#include "disc/CdAudio.h"
#include "profile/ProfileSaving.h"
#include "profile/ProgramDirectory.h"
#include "window/FormMain.h"
#include "window/SaveFailureNotice.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace qorv;

std::filesystem::path BenchFolder(const char* name)
{
    const char* base = std::getenv("QORV_BENCH_DIR");
    std::filesystem::path folder = std::filesystem::path(base && *base ? base : ".") / name;
    std::filesystem::create_directories(folder);
    return folder;
}

enum class Size { Small1KB, Data5MB, Data50MB };

struct Rig {
    explicit Rig(Size size)
        : folder(BenchFolder(size == Size::Data50MB ? "recorder-bench-50MB"
                                 : size == Size::Data5MB ? "recorder-bench-5MB" : "recorder-bench-1KB"))
        , device(size == Size::Small1KB ? "01:00:12:40" : "03:00:12:40", size == Size::Small1KB ? "40:00:00" : "60:02:25")
    {
        const std::string lyrics = ProfilePath(folder, kLyricsFileName);
        if (size == Size::Data50MB)
            bench::WriteLargeDataFile(lyrics);
        else if (size == Size::Data5MB)
            bench::WriteBenchmarkDataFile(lyrics);
        else
            bench::WriteSmallDataFile(lyrics);
        watch = std::make_unique<bench::SaveWatch>(lyrics);
        window = std::make_unique<FormMain>(cd, folder, [] {});
        window->timer1()->stop(); // only the presses run
        window->commandPlay()->click(); // presses record only while the disc plays
        window->timer1Tick();
        window->labelNowTime()->setText(QStringLiteral("00:12:40"));
        window->commandPageKirikae()->click(); // a line being timed, for the character presses
    }

    std::filesystem::path folder;
    // A disc of the benchmark file, standing at 00:12:40 of track 3. The disc
    // key is the one the data file generator gives disc 100, so every press
    // writes into an existing section in the middle of the file. The small
    // file's one disc, at 00:12:40 of its one track.
    bench::MemoryDrive device;
    CdAudio cd{device};
    std::unique_ptr<bench::SaveWatch> watch;
    std::unique_ptr<FormMain> window;
};

// Every press was taken and reached the disk: the saves are waited for
// after the run. Between timed presses the recorder is put back, so the
// notice row shows nothing unless a press was refused.
bool Saved(Rig& rig, std::string& error)
{
    if (rig.window->saveFailureNotice()->isVisibleTo(rig.window.get())) {
        error = "a press was refused: " + rig.window->saveFailureNotice()->message().toStdString();
        return false;
    }
    return rig.watch->allSaved(std::chrono::seconds(60), error);
}

// Times `timed` once per iteration; `untimed` runs between, unmeasured.
template <typename Timed, typename Untimed>
void Measure(benchmark::State& state, Rig& rig, Timed timed, Untimed untimed)
{
    for (auto _ : state) {
        timed();
        state.PauseTiming();
        untimed();
        state.ResumeTiming();
    }
    std::string error;
    if (!Saved(rig, error))
        state.SkipWithError(error.c_str());
    state.SetItemsProcessed(state.iterations());
}

void BM_PageSwitch(benchmark::State& state, Size size)
{
    Rig rig(size);
    FormMain& w = *rig.window;
    Measure(state, rig, [&] { w.commandPageKirikae()->click(); }, [&] { w.undoPress(); });
}
BENCHMARK_CAPTURE(BM_PageSwitch, data_50MB, Size::Data50MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PageSwitch, data_5MB, Size::Data5MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PageSwitch, small_1KB, Size::Small1KB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CharacterAdvance(benchmark::State& state, Size size)
{
    Rig rig(size);
    FormMain& w = *rig.window;
    Measure(state, rig, [&] { w.commandMojiOkuri()->click(); }, [&] { w.undoPress(); });
}
BENCHMARK_CAPTURE(BM_CharacterAdvance, data_50MB, Size::Data50MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CharacterAdvance, data_5MB, Size::Data5MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CharacterAdvance, small_1KB, Size::Small1KB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The three sizes in turn, one press of each per round, so that a load on
// the machine that comes and goes falls on all of them alike; mean ms of a
// press (page switch and character advance alternating, each undone
// untimed, as above) per size.
void BM_PressesSideBySide(benchmark::State& state)
{
    Rig small(Size::Small1KB);
    Rig medium(Size::Data5MB);
    Rig large(Size::Data50MB);
    Rig* const rigs[] = {&small, &medium, &large};
    double total[3] = {};
    std::int64_t presses = 0;
    for (auto _ : state) {
        for (int r = 0; r < 3; ++r) {
            const auto start = std::chrono::steady_clock::now();
            if (presses % 2 == 0)
                rigs[r]->window->commandPageKirikae()->click();
            else
                rigs[r]->window->commandMojiOkuri()->click();
            total[r] += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            rigs[r]->window->undoPress();
        }
        ++presses;
    }
    for (Rig* rig : rigs) {
        std::string error;
        if (!Saved(*rig, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["press_1KB_ms"] = total[0] / static_cast<double>(presses);
    state.counters["press_5MB_ms"] = total[1] / static_cast<double>(presses);
    state.counters["press_50MB_ms"] = total[2] / static_cast<double>(presses);
}
BENCHMARK(BM_PressesSideBySide)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::Brief(2000, 2));

void BM_Undo(benchmark::State& state, Size size)
{
    Rig rig(size);
    FormMain& w = *rig.window;
    w.commandMojiOkuri()->click();
    Measure(state, rig, [&] { w.undoPress(); }, [&] { w.commandMojiOkuri()->click(); });
}
BENCHMARK_CAPTURE(BM_Undo, data_50MB, Size::Data50MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Undo, data_5MB, Size::Data5MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Undo, small_1KB, Size::Small1KB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Nudge(benchmark::State& state, Size size)
{
    Rig rig(size);
    FormMain& w = *rig.window;
    w.commandMojiOkuri()->click();
    int frames = 1;
    Measure(state, rig, [&] { w.nudge(frames); }, [&] { frames = -frames; });
}
BENCHMARK_CAPTURE(BM_Nudge, data_50MB, Size::Data50MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Nudge, data_5MB, Size::Data5MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Nudge, small_1KB, Size::Small1KB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return qorv::bench::RunQtBenchmarks(argc, argv);
}
