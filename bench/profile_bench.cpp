// Reads and durable writes of the profile files, on a ~5 MB lyrics data file
// and on a ~1 KB one; memory of the cached copy against the file's size.
//
// The files go to the folder named by QORV_BENCH_DIR, else the current one:
// durable write times depend on that folder's file system and disk.

#include "datafile.h"

#include "profile/Profile.h"
#include "profile/ProfileCache.h"
#include "profile/ProfileFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

using namespace qorv;

std::string BenchPath(const char* name)
{
    const char* folder = std::getenv("QORV_BENCH_DIR");
    return std::string(folder && *folder ? folder : ".") + "/" + name;
}

struct Fixture {
    std::string path;
    bench::DataFile file;
};

const Fixture& Large()
{
    static const Fixture fixture = [] {
        Fixture f{BenchPath("bench-large.qlt"), {}};
        f.file = bench::WriteBenchmarkDataFile(f.path);
        return f;
    }();
    return fixture;
}

const Fixture& Small()
{
    static const Fixture fixture = [] {
        Fixture f{BenchPath("bench-small.qlt"), {}};
        f.file = bench::WriteSmallDataFile(f.path);
        return f;
    }();
    return fixture;
}

void ReportMemory(benchmark::State& state, const Fixture& f)
{
    const auto cached = static_cast<double>(CachedProfileBytes(f.path));
    state.counters["file_bytes"] = static_cast<double>(f.file.bytes);
    state.counters["cache_bytes"] = cached;
    state.counters["cache_per_file_byte"] = cached / static_cast<double>(f.file.bytes);
}

void BM_ReadIniString(benchmark::State& state, bool large)
{
    const Fixture& f = large ? Large() : Small();
    std::mt19937 random(42);
    ReadIniString("", "", "", f.path); // parse once, outside the timing
    for (auto _ : state) {
        const auto& [section, key] = bench::RandomKey(f.file, random);
        benchmark::DoNotOptimize(ReadIniString(section, key, "", f.path));
    }
    state.SetItemsProcessed(state.iterations());
    ReportMemory(state, f);
}
BENCHMARK_CAPTURE(BM_ReadIniString, data_5MB, true);
BENCHMARK_CAPTURE(BM_ReadIniString, small_1KB, false);

// The same reads as the window makes them: the file examined for outside
// edits once per tick of the lyrics clock (CheckIniFilesPerTick), a tick
// every 6 reads (as many as the busiest tick makes).
void BM_ReadIniStringCheckedPerTick(benchmark::State& state, bool large)
{
    const Fixture& f = large ? Large() : Small();
    std::mt19937 random(42);
    ReadIniString("", "", "", f.path);
    CheckIniFilesPerTick(true);
    int reads = 0;
    for (auto _ : state) {
        if (++reads % 6 == 0)
            NextIniReadTick();
        const auto& [section, key] = bench::RandomKey(f.file, random);
        benchmark::DoNotOptimize(ReadIniString(section, key, "", f.path));
    }
    CheckIniFilesPerTick(false);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_ReadIniStringCheckedPerTick, data_5MB, true);
BENCHMARK_CAPTURE(BM_ReadIniStringCheckedPerTick, small_1KB, false);

void BM_WriteIniStringDurable(benchmark::State& state, bool large)
{
    const Fixture& f = large ? Large() : Small();
    std::mt19937 random(43);
    ReadIniString("", "", "", f.path);
    for (auto _ : state) {
        const auto& [section, key] = bench::RandomKey(f.file, random);
        if (!WriteIniString(section, key, key[0] == 'W' ? "\x95\x5C\x83\x5D" : "01:02:03", f.path))
            state.SkipWithError(LastWriteIniError().c_str());
    }
    state.SetItemsProcessed(state.iterations());
    ReportMemory(state, f); // after the writes: the text must not have doubled
}
BENCHMARK_CAPTURE(BM_WriteIniStringDurable, data_5MB, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteIniStringDurable, small_1KB, false)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a read costs after another program changed the file: opening it anew
// (the bytes copied in, the section headers found).
void BM_ParseLargeFile(benchmark::State& state)
{
    std::ifstream in(Large().path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        ProfileFile file{std::string(bytes)};
        benchmark::DoNotOptimize(file.memoryBytes());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    // Just opened, as at start-up: the text and the headers' offsets, no key index yet.
    const ProfileFile opened{std::string(bytes)};
    state.counters["opened_per_file_byte"] = static_cast<double>(opened.memoryBytes()) / static_cast<double>(bytes.size());
}
BENCHMARK(BM_ParseLargeFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
