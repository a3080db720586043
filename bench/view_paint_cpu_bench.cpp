// The sing-along window's cost: full screen on a real X display (run it
// under Xvfb at 1920x1080; software rendering), the demo disc playing
// silently (NullOutput, so the sound output's own cost is left out but the
// disc reader's is in), then paused. CPU time of the whole process as a
// share of one core, and the paints a second. Two sets of lyrics: the
// demo's own (nothing moves in the rests between lines), and lines whose
// sweep never rests (a paint every frame, the most the window ever does).
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/view_paint_cpu_bench
//
// Counters: playing_cpu_pct, playing_paints_per_s, paused_cpu_pct,
// paused_paints_per_s, and the screen's size.

#include "Smoke.h"

#include "disc/CdAudio.h"
#include "disc/CdFormat.h"
#include "disc/CdAudioDevice.h"
#include "disc/OpenImage.h"
#include "disc/NullOutput.h"
#include "disc/SteadyClock.h"
#include "lyrics/LyricsTimeline.h"
#include "profile/Profile.h"
#include "profile/ProfileCache.h"
#include "view/SingAlongWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace qorv;

namespace {

const SteadyClock kClock;

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void RunFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_FullScreenView(benchmark::State& state)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        bench::SkipUnavailable(state, "needs an X display (run under xvfb-run)");
        return;
    }
    const int seconds = static_cast<int>(state.range(0));
    std::string error;
    std::shared_ptr<Disc> disc = OpenImageDisc(QORV_BIN_DIR "/demo/qorv-demo.cue", error);
    if (!disc) {
        state.SkipWithError(("no demo disc: " + error).c_str());
        return;
    }
    CdAudioDevice device(nullptr, disc, std::make_unique<NullOutput>(kClock, NullOutput::Pumping::Thread));
    CdAudio cd(device);
    cd.SendToSendCommandToMCI("set cdaudio time format tmsf");
    const std::string discKey = cd.GetTotalTime();
    QTemporaryDir settings;
    std::string lyrics = QORV_BIN_DIR "/demo/qorv-demo.qlt";
    if (state.range(1) != 0) {
        // Track 1: lines of 24 characters, one every 9 frames (120 ms), each
        // line right after the one before, for the whole track.
        lyrics = settings.filePath(QStringLiteral("sweep.qlt")).toStdString();
        std::vector<std::pair<std::string, std::string>> keys;
        for (int n = 0; n < 20; ++n) {
            const int start = 40 + n * 24 * 9;
            keys.emplace_back("T" + std::to_string(n), cd::FormatTrackTime(start));
            keys.emplace_back("W" + std::to_string(n), "あいうえおかきくけこさしすせそたちつてとなにぬね");
            for (int k = 0; k < 24; ++k)
                keys.emplace_back("S" + std::to_string(n) + "-" + std::to_string(k), cd::FormatTrackTime(start + 9 * k));
        }
        EditIniSection(discKey + "-1", keys, [](std::string_view) { return false; }, lyrics);
    }

    SingAlongWindow::Sources sources;
    sources.device = [&cd] { return ReadDeviceReport(cd); };
    sources.discKey = [discKey] { return discKey; };
    SingAlongWindow view(sources, lyrics, settings.filePath(QStringLiteral("qorv.ini")).toStdString());
    view.open();
    view.toggleFullScreen();
    RunFor(500);

    double playingCpu = 0, playingPaints = 0, pausedCpu = 0, pausedPaints = 0;
    for (auto _ : state) {
        cd.SendToSendCommandToMCI("play cdaudio from 1");
        RunFor(1000); // into the first line
        double cpu = CpuSeconds();
        std::int64_t paints = view.paintCount();
        RunFor(seconds * 1000);
        playingCpu = 100 * (CpuSeconds() - cpu) / seconds;
        playingPaints = static_cast<double>(view.paintCount() - paints) / seconds;

        cd.StopCD();
        RunFor(500);
        cpu = CpuSeconds();
        paints = view.paintCount();
        RunFor(seconds * 1000);
        pausedCpu = 100 * (CpuSeconds() - cpu) / seconds;
        pausedPaints = static_cast<double>(view.paintCount() - paints) / seconds;
    }
    state.counters["playing_cpu_pct"] = playingCpu;
    state.counters["playing_paints_per_s"] = playingPaints;
    state.counters["paused_cpu_pct"] = pausedCpu;
    state.counters["paused_paints_per_s"] = pausedPaints;
    state.counters["screen_w"] = view.width();
    state.counters["screen_h"] = view.height();
}
BENCHMARK(BM_FullScreenView)
    ->ArgNames({"seconds", "sweep_never_rests"})
    ->Args({bench::Brief(10, 1), 0})
    ->Args({bench::Brief(10, 1), 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
