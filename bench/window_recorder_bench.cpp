// What one recorder press costs the window's thread: the page switch (one
// position query, reads of the line's old keys, one durable write) and the
// character advance (two position queries, one durable write), and what an
// undo and a nudge of the last time cost beside them (each one durable
// write), on a ~5 MB lyrics data file and on a ~1 KB one, side by side. Each
// runs on the calling thread from start to end, so its wall time is the time
// the window cannot paint or tick. Between timed presses an untimed undo puts
// the recorder back, so every press writes the same key.
//
// The files go to the folder named by QORV_BENCH_DIR, else the current one:
// durable write times depend on that folder's file system and disk.

#include "MemoryDrive.h"
#include "datafile.h"

#include "disc/CdAudio.h"
#include "profile/ProgramDirectory.h"
#include "window/FormMain.h"
#include "window/SaveFailureNotice.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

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

struct Rig {
    explicit Rig(bool large)
        : folder(BenchFolder(large ? "recorder-bench-5MB" : "recorder-bench-1KB"))
        , device(large ? "03:00:12:40" : "01:00:12:40", large ? "60:02:25" : "40:00:00")
    {
        const std::string lyrics = ProfilePath(folder, kLyricsFileName);
        if (large)
            bench::WriteBenchmarkDataFile(lyrics);
        else
            bench::WriteSmallDataFile(lyrics);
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
    std::unique_ptr<FormMain> window;
};

bool Saved(const FormMain& window)
{
    return !window.saveFailureNotice()->isVisibleTo(&window);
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
    if (!Saved(*rig.window))
        state.SkipWithError("a press was refused or a write failed");
    state.SetItemsProcessed(state.iterations());
}

void BM_PageSwitch(benchmark::State& state, bool large)
{
    Rig rig(large);
    FormMain& w = *rig.window;
    Measure(state, rig, [&] { w.commandPageKirikae()->click(); }, [&] { w.undoPress(); });
}
BENCHMARK_CAPTURE(BM_PageSwitch, data_5MB, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PageSwitch, small_1KB, false)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CharacterAdvance(benchmark::State& state, bool large)
{
    Rig rig(large);
    FormMain& w = *rig.window;
    Measure(state, rig, [&] { w.commandMojiOkuri()->click(); }, [&] { w.undoPress(); });
}
BENCHMARK_CAPTURE(BM_CharacterAdvance, data_5MB, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CharacterAdvance, small_1KB, false)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Undo(benchmark::State& state, bool large)
{
    Rig rig(large);
    FormMain& w = *rig.window;
    w.commandMojiOkuri()->click();
    Measure(state, rig, [&] { w.undoPress(); }, [&] { w.commandMojiOkuri()->click(); });
}
BENCHMARK_CAPTURE(BM_Undo, data_5MB, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Undo, small_1KB, false)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Nudge(benchmark::State& state, bool large)
{
    Rig rig(large);
    FormMain& w = *rig.window;
    w.commandMojiOkuri()->click();
    int frames = 1;
    Measure(state, rig, [&] { w.nudge(frames); }, [&] { frames = -frames; });
}
BENCHMARK_CAPTURE(BM_Nudge, data_5MB, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Nudge, small_1KB, false)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The window needs a QApplication; no display is needed.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
