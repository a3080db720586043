// When a character's colour change reaches the screen, against the sound:
// a disc played through PortAudioOutput into a private PulseAudio null sink
// (the sink's monitor recorded; each recorded frame carries its disc frame
// index), and the sing-along window painting offscreen from the same
// device. For each character, the moment of the first paint that shows it
// changing is looked up in the recording; the frame heard then, minus the
// character's stored time, is its lateness (negative: early). Without the
// sweep the change is the character turning whole; with it, the start of
// its sweep. Needs pulseaudio, parec and ALSA's pulse plugin; skips itself
// otherwise.
//
//   build/bench/view_colour_latency_bench
//
// Counters, in ms: the median, 10th and 90th percentiles and the extremes
// of the lateness over every character of two plays, and the share within
// one frame (13.3 ms) either way.

#include "Smoke.h"

#include "disc/CdAudio.h"
#include "disc/CdFormat.h"
#include "disc/CdAudioDevice.h"
#include "disc/OpenImage.h"
#include "disc/PortAudioOutput.h"
#include "lyrics/LyricsTimeline.h"
#include "profile/ProfileCache.h"
#include "support/DiscImage.h"
#include "support/HeardPosition.h"
#include "support/PulseNullSink.h"
#include "view/SingAlongWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

using namespace qorv;
using namespace qorv::test;

namespace {

constexpr int kLines = 3;
constexpr int kChars = 12;
const std::string kTexts[kLines] = {"あいうえおかきくけこさし", "かきくけこさしすせそたち", "さしすせそたちつてとなに"};

// Line n from 40 + 150 n frames; its characters 11 frames apart (147 ms,
// so the stored times fall on every phase of the paint's 16 ms).
int CharFrame(int n, int k)
{
    return 40 + 150 * n + 11 * k;
}

void BM_ColourChangeAgainstHeard(benchmark::State& state)
{
    const bool sweep = state.range(0) != 0;
    PulseNullSink sink;
    std::string error;
    if (!sink.start(error)) {
        bench::SkipUnavailable(state, "PulseAudio null sink: " + error);
        return;
    }
    QTemporaryDir dir;
    ImageLayout layout;
    layout.tracks = {{75 * 7, 0, true}}; // 7 s
    std::shared_ptr<Disc> disc = OpenImageDisc(WriteDiscImage(dir.path().toStdString(), "colour", layout), error);
    std::unique_ptr<PortAudioOutput> output = disc ? PortAudioOutput::create("", error) : nullptr;
    if (!output) {
        state.SkipWithError(error.c_str());
        return;
    }
    CdAudioDevice device(nullptr, disc, std::move(output));
    CdAudio cd(device);
    cd.SendToSendCommandToMCI("set cdaudio time format tmsf");
    const std::string discKey = cd.GetTotalTime();

    const std::string lyrics = dir.filePath(QStringLiteral("qorv.qlt")).toStdString();
    const std::string settings = dir.filePath(QStringLiteral("qorv.ini")).toStdString();
    std::vector<std::pair<std::string, std::string>> keys;
    for (int n = 0; n < kLines; ++n) {
        keys.emplace_back("T" + std::to_string(n), cd::FormatTrackTime(CharFrame(n, 0)));
        keys.emplace_back("W" + std::to_string(n), kTexts[n]);
        for (int k = 0; k < kChars; ++k)
            keys.emplace_back("S" + std::to_string(n) + "-" + std::to_string(k), cd::FormatTrackTime(CharFrame(n, k)));
    }
    EditIniSection(discKey + "-1", keys, [](std::string_view) { return false; }, lyrics);
    EditIniSection("SingAlong", {{"Sweep", sweep ? "1" : "0"}}, [](std::string_view) { return false; }, settings);

    SingAlongWindow::Sources sources;
    sources.device = [&cd] { return ReadDeviceReport(cd); };
    sources.discKey = [discKey] { return discKey; };
    SingAlongWindow view(sources, lyrics, settings);
    view.resize(960, 540);
    view.show();

    std::vector<double> lateness;
    for (auto _ : state) {
        // The first paint that shows each character of each line changing.
        std::vector<double> shownAt(kLines * kChars, -1);
        const auto connection = QObject::connect(&view, &SingAlongWindow::painted, [&](const SingAlongFrame& f, std::int64_t) {
            const double at = PulseNullSink::steadySeconds();
            const auto n = std::find(std::begin(kTexts), std::end(kTexts), f.line) - std::begin(kTexts);
            if (n >= kLines)
                return;
            const int begun = std::min(f.sungChars + (f.sweep > 0 ? 1 : 0), kChars); // characters changed
            for (int k = 0; k < begun; ++k) {
                double& slot = shownAt[static_cast<std::size_t>(n * kChars + k)];
                if (slot < 0)
                    slot = at;
            }
        });
        if (!sink.startRecording(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        QEventLoop wait;
        QTimer::singleShot(300, &wait, &QEventLoop::quit);
        wait.exec();
        cd.SendToSendCommandToMCI("play cdaudio from 1");
        QEventLoop play;
        QTimer::singleShot(static_cast<int>((CharFrame(kLines - 1, kChars - 1) + 60) * 1000 / 75), &play, &QEventLoop::quit);
        play.exec();
        cd.StopCD();
        QObject::disconnect(connection);
        const PulseNullSink::Recording recording = sink.stopRecording();
        for (int n = 0; n < kLines; ++n) {
            for (int k = 0; k < kChars; ++k) {
                const double at = shownAt[static_cast<std::size_t>(n * kChars + k)];
                const std::uint32_t heard = at < 0 ? 0 : HeardFrameAt(recording, at);
                if (heard != 0)
                    lateness.push_back(heard * 1000.0 / 44100 - CharFrame(n, k) * 1000.0 / 75);
            }
        }
    }
    if (lateness.empty()) {
        state.SkipWithError("no colour change was seen against the sound");
        return;
    }
    std::sort(lateness.begin(), lateness.end());
    const auto at = [&](double q) { return lateness[static_cast<std::size_t>(q * static_cast<double>(lateness.size() - 1))]; };
    state.counters["changes"] = static_cast<double>(lateness.size());
    state.counters["late_min_ms"] = lateness.front();
    state.counters["late_p10_ms"] = at(0.1);
    state.counters["late_median_ms"] = at(0.5);
    state.counters["late_p90_ms"] = at(0.9);
    state.counters["late_max_ms"] = lateness.back();
    const auto within = std::count_if(lateness.begin(), lateness.end(), [](double e) { return std::abs(e) <= 1000.0 / 75; });
    state.counters["within_frame"] = static_cast<double>(within) / static_cast<double>(lateness.size());
}
BENCHMARK(BM_ColourChangeAgainstHeard)->ArgName("sweep")->Arg(0)->Arg(1)->Iterations(bench::Brief(2, 1))->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
