// Start-up of the main window, to its first paint, with the 5 MB lyrics data
// file of the profile benchmark, against a bare Qt window with one label, in
// one run. Two ways:
// - in this process: the window alone, the data file's modification time moved
//   before every start so that each one parses the file anew;
// - as a new process (this binary started again in a child mode): program
//   start, QApplication, window, first paint, as a user sees it; the child
//   writes one byte to its stdout at the first paint.

#include "MemoryDrive.h"
#include "datafile.h"

#include "disc/CdAudio.h"
#include "profile/Profile.h"
#include "profile/ProfileCache.h"
#include "profile/ProgramDirectory.h"
#include "window/FormMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A disc that the data file knows: its key names the first disc's sections.
qorv::bench::MemoryDrive BenchDisc()
{
    return {"", "40:00:00"};
}

// Counts paint events of one window.
class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void showAndWaitForPaint(QWidget& window)
{
    FirstPaint watcher;
    window.installEventFilter(&watcher);
    window.show();
    while (!watcher.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    window.removeEventFilter(&watcher);
}

struct Fixture {
    QTemporaryDir directory;
    std::string lyrics;
    std::filesystem::file_time_type stamp;

    Fixture()
    {
        lyrics = qorv::ProfilePath(directory.path().toStdString(), qorv::kLyricsFileName);
        qorv::bench::WriteBenchmarkDataFile(lyrics);
        qorv::WriteIniString("Config", "TimerInterval", "100",
                             qorv::ProfilePath(directory.path().toStdString(), qorv::kSettingsFileName));
        stamp = std::filesystem::last_write_time(lyrics);
    }
    void touch()
    {
        stamp += std::chrono::seconds(1);
        std::filesystem::last_write_time(lyrics, stamp);
    }
};

void BM_FormMainToFirstPaint5MB(benchmark::State& state)
{
    Fixture fixture;
    qorv::bench::MemoryDrive disc = BenchDisc();
    qorv::CdAudio cd(disc);
    for (auto _ : state) {
        fixture.touch();
        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<qorv::FormMain>(cd, fixture.directory.path().toStdString(), [] {});
        showAndWaitForPaint(*window);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(window->caption());
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(fixture.lyrics)) / 1e6;
}
BENCHMARK(BM_FormMainToFirstPaint5MB)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(qorv::bench::Brief(2.0, 0.01));

void BM_BareWindowWithOneLabelToFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QLabel(QStringLiteral("qorv")));
        showAndWaitForPaint(*window);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_BareWindowWithOneLabelToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(qorv::bench::Brief(2.0, 0.01));

void BM_FormMainWithoutDataFileToFirstPaint(benchmark::State& state)
{
    QTemporaryDir empty;
    qorv::bench::MemoryDrive disc = BenchDisc();
    qorv::CdAudio cd(disc);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<qorv::FormMain>(cd, empty.path().toStdString(), [] {});
        showAndWaitForPaint(*window);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_FormMainWithoutDataFileToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(qorv::bench::Brief(2.0, 0.01));

std::string selfPath;
std::string processDirectory; // holds the 5 MB data file for the child runs
std::string smallDirectory;   // a 1 KB data file
std::string largeDirectory;   // a 50 MB data file

// Starts this binary in a child mode and times it to the byte it writes at its first paint.
double timeChild(const char* mode, std::string directory = processDirectory)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string modeArg = mode;
    char* args[] = {selfPath.data(), modeArg.data(), directory.data(), nullptr};
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, selfPath.c_str(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    char byte = 0;
    const ssize_t got = spawned == 0 ? read(pipeFds[0], &byte, 1) : -1;
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    close(pipeFds[0]);
    if (spawned == 0)
        waitpid(pid, nullptr, 0);
    return got == 1 ? seconds : -1;
}

void BM_ProcessFormMain5MBToFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        const double seconds = timeChild("--child-formmain");
        if (seconds < 0) {
            state.SkipWithError("child failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ProcessFormMain5MBToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(qorv::bench::Brief(3.0, 0.01));

void BM_ProcessFormMainWithoutDataFileToFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        const double seconds = timeChild("--child-formmain-empty");
        if (seconds < 0) {
            state.SkipWithError("child failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ProcessFormMainWithoutDataFileToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(qorv::bench::Brief(3.0, 0.01));

void BM_ProcessBareWindowToFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        const double seconds = timeChild("--child-bare");
        if (seconds < 0) {
            state.SkipWithError("child failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ProcessBareWindowToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(qorv::bench::Brief(3.0, 0.01));

// The same bare window with a Japanese label: its first paint loads a CJK
// font too, as the program's must.
void BM_ProcessBareWindowJapaneseLabelToFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        const double seconds = timeChild("--child-bare-ja");
        if (seconds < 0) {
            state.SkipWithError("child failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ProcessBareWindowJapaneseLabelToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(qorv::bench::Brief(3.0, 0.01));

// Starts each (mode, data folder) in turn in every iteration, so that a load
// on the machine that comes and goes falls on all of them alike; the
// iteration time is the last one's. The median of each in ms, or nothing
// when a child failed.
std::vector<double> MediansOfStartsInTurn(benchmark::State& state,
                                          const std::vector<std::pair<const char*, std::string>>& starts)
{
    std::vector<std::vector<double>> times(starts.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const double seconds = timeChild(starts[i].first, starts[i].second);
            if (seconds < 0) {
                state.SkipWithError("child failed");
                return {};
            }
            times[i].push_back(seconds * 1e3);
        }
        state.SetIterationTime(times.back().back() / 1e3);
    }
    std::vector<double> medians;
    for (std::vector<double>& run : times) {
        std::sort(run.begin(), run.end());
        medians.push_back(run[run.size() / 2]);
    }
    return medians;
}

// The four starts side by side; medians in ms, and the ratios the
// requirement names. The iteration time is the 5 MB start.
void BM_ProcessStartsSideBySide(benchmark::State& state)
{
    const std::vector<double> median = MediansOfStartsInTurn(state, {{"--child-bare", processDirectory},
        {"--child-bare-ja", processDirectory}, {"--child-formmain-empty", processDirectory},
        {"--child-formmain", processDirectory}});
    if (median.empty())
        return;
    state.counters["bare_ms"] = median[0];
    state.counters["bare_ja_ms"] = median[1];
    state.counters["empty_ms"] = median[2];
    state.counters["data5MB_ms"] = median[3];
    state.counters["5MB_per_bare"] = median[3] / median[0];
    state.counters["5MB_per_bare_ja"] = median[3] / median[1];
    state.counters["empty_per_bare"] = median[2] / median[0];
}
BENCHMARK(BM_ProcessStartsSideBySide)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(qorv::bench::Brief(60, 2));

// The program's start (as main.cpp does it) on a 1 KB and on a 50 MB data
// file side by side; medians in ms and their ratio.
void BM_ProcessStarts1KBAgainst50MB(benchmark::State& state)
{
    const std::vector<double> median =
        MediansOfStartsInTurn(state, {{"--child-program", smallDirectory}, {"--child-program", largeDirectory}});
    if (median.empty())
        return;
    state.counters["data1KB_ms"] = median[0];
    state.counters["data50MB_ms"] = median[1];
    state.counters["50MB_per_1KB"] = median[1] / median[0];
}
BENCHMARK(BM_ProcessStarts1KBAgainst50MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(qorv::bench::Brief(40, 2));

// Child mode: one start to the first paint, then a byte on stdout.
int runChild(int argc, char** argv, const std::string& mode, const std::string& directory)
{
    // As main.cpp starts the program: the data file is read while Qt starts.
    if (mode == "--child-program")
        qorv::PreloadIniFile(qorv::ProfilePath(directory, qorv::kLyricsFileName));
    QApplication app(argc, argv);
    qorv::bench::MemoryDrive disc = BenchDisc();
    qorv::CdAudio cd(disc);
    std::unique_ptr<QWidget> window;
    QTemporaryDir empty;
    if (mode == "--child-formmain" || mode == "--child-program") {
        window = std::make_unique<qorv::FormMain>(cd, directory, [] {});
    } else if (mode == "--child-formmain-empty") {
        window = std::make_unique<qorv::FormMain>(cd, empty.path().toStdString(), [] {});
    } else {
        auto bare = std::make_unique<QMainWindow>();
        bare->setCentralWidget(new QLabel(mode == "--child-bare-ja" ? QStringLiteral("ページ切り替え") : QStringLiteral("qorv")));
        window = std::move(bare);
    }
    showAndWaitForPaint(*window);
    const char byte = 'p';
    return write(STDOUT_FILENO, &byte, 1) == 1 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::strncmp(argv[1], "--child-", 8) == 0)
        return runChild(1, argv, argv[1], argv[2]);

    QTemporaryDir directory;
    processDirectory = directory.path().toStdString();
    qorv::bench::WriteBenchmarkDataFile(qorv::ProfilePath(processDirectory, qorv::kLyricsFileName));
    QTemporaryDir small;
    smallDirectory = small.path().toStdString();
    qorv::bench::WriteSmallDataFile(qorv::ProfilePath(smallDirectory, qorv::kLyricsFileName));
    QTemporaryDir large;
    largeDirectory = large.path().toStdString();
    qorv::bench::WriteLargeDataFile(qorv::ProfilePath(largeDirectory, qorv::kLyricsFileName));
    selfPath = std::filesystem::read_symlink("/proc/self/exe").string();

    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
