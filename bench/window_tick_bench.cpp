// One tick of the lyrics clock on the 5 MB lyrics data file of the profile
// benchmark against the same tick on a 1 KB file, side by side in one run,
// with a drive that answers from memory:
// - Playing: the mean tick while a track plays through its lines, ticks every
//   100 ms of track time (most ticks read nothing, some show a line or turn
//   characters red), the cycle starting again at the track's start;
// - Busiest: a tick inside a track's first second whose first line is due at
//   once: retitling, line 0 and its first character, every tick (six reads,
//   four position queries).
// The tick reads through the profile cache, which checks the file's identity
// on every read but parses it only once, so both files should cost the same.

#include "MemoryDrive.h"
#include "datafile.h"
#include "disc/CdAudio.h"
#include "disc/CdFormat.h"
#include "profile/Profile.h"
#include "profile/ProfileCache.h"
#include "profile/ProgramDirectory.h"
#include "window/FormMain.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Both generated files hold disc 40:00:00 with its track 1.
const std::string kDiscKey = "40:00:00";
constexpr int kLines = 8;
constexpr int kTimedCharacters = 5;

// Track 1's times in time order, the same in both files: line n at 1 + 3n s,
// its characters 0.4 s apart after it. The generator's times are random.
// One save for them all.
void WriteOrderedTimes(const std::string& path)
{
    std::vector<std::pair<std::string, std::string>> times;
    for (int n = 0; n < kLines; ++n) {
        const int line = (1 + 3 * n) * 75;
        times.emplace_back("T" + std::to_string(n), qorv::cd::FormatMsf(line));
        for (int k = 0; k < kTimedCharacters; ++k)
            times.emplace_back("S" + std::to_string(n) + "-" + std::to_string(k), qorv::cd::FormatMsf(line + 30 * (k + 1)));
    }
    times.emplace_back("T" + std::to_string(kLines), "09:59:74"); // never reached
    qorv::EditIniSection(kDiscKey + "-1", times, [](std::string_view) { return false; }, path);
}

struct Program {
    QTemporaryDir directory;
    qorv::bench::MemoryDrive drive{"01:00:00:00", kDiscKey}; // 10 tracks; the benchmark moves its position
    qorv::CdAudio cd{drive};
    std::unique_ptr<qorv::FormMain> window;
    std::size_t fileBytes = 0;

    explicit Program(bool large)
    {
        const std::string lyrics = qorv::ProfilePath(directory.path().toStdString(), qorv::kLyricsFileName);
        if (large)
            qorv::bench::WriteBenchmarkDataFile(lyrics);
        else
            qorv::bench::WriteSmallDataFile(lyrics);
        WriteOrderedTimes(lyrics);
        fileBytes = std::filesystem::file_size(lyrics);
        window = std::make_unique<qorv::FormMain>(cd, directory.path().toStdString(), [] {});
        window->timer1()->stop(); // ticked by hand
    }
};

// Track 1 from its start to just after its last character, 100 ms apart.
std::vector<std::string> PlayingPositions()
{
    std::vector<std::string> positions;
    const int end = (1 + 3 * (kLines - 1)) * 75 + 30 * kTimedCharacters + 75;
    for (int tenths = 0; tenths * 75 / 10 <= end; ++tenths)
        positions.push_back("01:" + qorv::cd::FormatMsf(tenths * 75 / 10));
    return positions;
}

void BM_TickPlaying(benchmark::State& state, bool large)
{
    Program program(large);
    const std::vector<std::string> positions = PlayingPositions();
    std::size_t next = 0;
    for (auto _ : state) {
        program.drive.position = positions[next];
        next = (next + 1) % positions.size();
        program.window->timer1Tick();
    }
    state.counters["file_bytes"] = static_cast<double>(program.fileBytes);
    state.counters["ticks_per_cycle"] = static_cast<double>(positions.size());
}

void BM_TickBusiest(benchmark::State& state, bool large)
{
    Program program(large);
    const std::string lyrics = qorv::ProfilePath(program.directory.path().toStdString(), qorv::kLyricsFileName);
    qorv::WriteIniString(kDiscKey + "-1", "T0", "00:00:00", lyrics);
    qorv::WriteIniString(kDiscKey + "-1", "S0-0", "00:00:00", lyrics);
    program.drive.position = "01:00:00:40";
    for (auto _ : state)
        program.window->timer1Tick();
    state.counters["file_bytes"] = static_cast<double>(program.fileBytes);
}

BENCHMARK_CAPTURE(BM_TickPlaying, data_5MB, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TickPlaying, small_1KB, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TickBusiest, data_5MB, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TickBusiest, small_1KB, false)->Unit(benchmark::kMicrosecond);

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
