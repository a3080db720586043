// Lyrics files in and out of the data file: a 200-line Enhanced LRC imported
// into a ~5 MB data file, save included, beside one WriteIniString on the
// same file; and every track of a 20-track disc exported to files.
//
// The files go to the folder named by QORV_BENCH_DIR, else the current one:
// durable save times depend on that folder's file system and disk.

#include "datafile.h"

#include "lyrics/LyricsExport.h"
#include "lyrics/LyricsFile.h"
#include "lyrics/LyricsImport.h"
#include "lyrics/LyricsTime.h"
#include "lyrics/TrackLyrics.h"
#include "profile/Profile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace qorv;

std::string BenchPath(const std::string& name)
{
    const char* folder = std::getenv("QORV_BENCH_DIR");
    return std::string(folder && *folder ? folder : ".") + "/" + name;
}

const std::string& LargeFile()
{
    static const std::string path = [] {
        const std::string p = BenchPath("bench-lyrics-large.qlt");
        bench::WriteBenchmarkDataFile(p);
        return p;
    }();
    return path;
}

// One 20-track disc: 20 lines of 14 characters each, all timed.
const std::string& DiscFile()
{
    static const std::string path = [] {
        const std::string p = BenchPath("bench-lyrics-disc.qlt");
        bench::detail::Write(p, 1, 20, 20, 14, 14, 3);
        return p;
    }();
    return path;
}

// 200 lines of 12 characters, each character a word of its own (`shift`
// moves every time, so each run saves new values).
std::string EnhancedLrc(int shift)
{
    static const char* const pool[] = {"表", "ソ", "あ", "い", "う", "空", "夢", "ｶ", "ﾗ", "星", "歌", "十"};
    std::string text = "[ti:bench]\n";
    for (int n = 0; n < 200; ++n) {
        const int startCs = 100 + n * 300 + shift;
        text += "[" + lyrics::FormatLrcStamp(startCs) + "]";
        for (int k = 0; k < 12; ++k)
            text += "<" + lyrics::FormatLrcStamp(startCs + k * 20) + ">" + pool[(n + k) % 12];
        text += "<" + lyrics::FormatLrcStamp(startCs + 300) + ">\n";
    }
    return text;
}

void BM_WriteIniStringOn5MB(benchmark::State& state)
{
    const std::string& path = LargeFile();
    int i = 0;
    for (auto _ : state)
        if (!WriteIniString("40:00:00-3", "T0", (++i % 2) ? "00:01:00" : "00:02:00", path))
            state.SkipWithError(LastWriteIniError().c_str());
}
BENCHMARK(BM_WriteIniStringOn5MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole import as the tool and the window run it: read the file's
// text, the track now, plan, one atomic save.
void BM_ImportEnhancedLrc200LinesInto5MB(benchmark::State& state)
{
    const std::string& path = LargeFile();
    const std::string files[] = {EnhancedLrc(0), EnhancedLrc(7)};
    int i = 0;
    for (auto _ : state) {
        const lyrics::ParsedLyrics parsed = lyrics::ParseLyricsFile(files[++i % 2]);
        const lyrics::ImportPlan plan = lyrics::PlanImport(parsed, lyrics::ReadTrackLyrics(path, "40:00:00", 3),
                                                           "40:00:00", 3, lyrics::IsShiftJisDataFile(path));
        if (!lyrics::SaveImport(plan, path))
            state.SkipWithError(LastWriteIniError().c_str());
        benchmark::DoNotOptimize(plan.values.size());
    }
}
BENCHMARK(BM_ImportEnhancedLrc200LinesInto5MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every track of the 20-track disc exported and written, one file per track, as qorv-lyrics export
// --all does.
void BM_ExportDisc20Tracks(benchmark::State& state)
{
    const std::string& path = DiscFile();
    const std::string folder = BenchPath("bench-lyrics-out");
    std::filesystem::create_directories(folder);
    const auto format = static_cast<lyrics::Format>(state.range(0));
    for (auto _ : state) {
        std::vector<lyrics::Note> notes;
        const std::vector<lyrics::ExportedFile> files = lyrics::ExportDisc(path, "40:00:00", format, notes);
        if (files.size() != 20)
            state.SkipWithError("not 20 tracks");
        for (const lyrics::ExportWrite& write : lyrics::WriteExportFiles(folder, files))
            if (!write.error.empty())
                state.SkipWithError(write.error.c_str());
    }
}
// The same without writing the files: the data file's reads and the formats.
void BM_ExportDisc20TracksUnwritten(benchmark::State& state)
{
    const std::string& path = DiscFile();
    const auto format = static_cast<lyrics::Format>(state.range(0));
    for (auto _ : state) {
        std::vector<lyrics::Note> notes;
        benchmark::DoNotOptimize(lyrics::ExportDisc(path, "40:00:00", format, notes));
    }
}
BENCHMARK(BM_ExportDisc20TracksUnwritten)
    ->ArgName("format")
    ->Arg(static_cast<int>(lyrics::Format::EnhancedLrc))
    ->Arg(static_cast<int>(lyrics::Format::Ass))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_ExportDisc20Tracks)
    ->ArgName("format")
    ->Arg(static_cast<int>(lyrics::Format::EnhancedLrc))
    ->Arg(static_cast<int>(lyrics::Format::Ass))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
