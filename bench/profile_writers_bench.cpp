// What a save costs when another program saves the same file all the while:
// WriteIniString in this process while a child process writes keys of its
// own into the file in a loop, against the same writes with no other writer.
// On the ~1 KB file and the ~5 MB one (see datafile.h). Under contention a
// save waits for the other's save to end and then reads the file it left
// (the lock's stamp has changed), so it costs a read and a second save more.
//
// The files go to the folder named by QORV_BENCH_DIR, else the current one.

#include "datafile.h"

#include "profile/Profile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace qorv;

std::string BenchPath(const char* name)
{
    const char* folder = std::getenv("QORV_BENCH_DIR");
    return std::string(folder && *folder ? folder : ".") + "/" + name;
}

// A child process that writes keys of section "other" into `path` until killed.
class OtherWriter {
public:
    explicit OtherWriter(const std::string& path)
    {
        pid_ = ::fork();
        if (pid_ == 0) {
            for (long i = 0;; ++i)
                WriteIniString("other", "k" + std::to_string(i % 1000), std::to_string(i), path);
        }
    }
    ~OtherWriter()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
};

void Writes(benchmark::State& state, bool large, bool contended)
{
    const std::string path = BenchPath(large ? "bench-writers-large.qlt" : "bench-writers-small.qlt");
    if (large)
        bench::WriteBenchmarkDataFile(path);
    else
        bench::WriteSmallDataFile(path);
    std::optional<OtherWriter> other;
    if (contended)
        other.emplace(path);
    long i = 0;
    for (auto _ : state) {
        if (!WriteIniString("mine", "k" + std::to_string(i % 1000), std::to_string(i), path))
            state.SkipWithError(LastWriteIniError().c_str());
        ++i;
    }
    other.reset();
    // Every write of ours must be in the file, the other writer's saves
    // notwithstanding.
    long lost = 0;
    for (long k = std::max(0L, i - 1000); k < i; ++k)
        lost += ReadIniString("mine", "k" + std::to_string(k % 1000), "", path) != std::to_string(k);
    state.counters["lost"] = static_cast<double>(lost);
}

void BM_WriteAlone_SmallFile(benchmark::State& state) { Writes(state, false, false); }
void BM_WriteWhileAnotherWrites_SmallFile(benchmark::State& state) { Writes(state, false, true); }
void BM_WriteAlone_LargeFile(benchmark::State& state) { Writes(state, true, false); }
void BM_WriteWhileAnotherWrites_LargeFile(benchmark::State& state) { Writes(state, true, true); }

BENCHMARK(BM_WriteAlone_SmallFile)->Unit(benchmark::kMillisecond)->MinTime(bench::Brief(3.0, 0.01))->UseRealTime();
BENCHMARK(BM_WriteWhileAnotherWrites_SmallFile)->Unit(benchmark::kMillisecond)->MinTime(bench::Brief(3.0, 0.01))->UseRealTime();
BENCHMARK(BM_WriteAlone_LargeFile)->Unit(benchmark::kMillisecond)->MinTime(bench::Brief(3.0, 0.01))->UseRealTime();
BENCHMARK(BM_WriteWhileAnotherWrites_LargeFile)->Unit(benchmark::kMillisecond)->MinTime(bench::Brief(3.0, 0.01))->UseRealTime();

} // namespace

BENCHMARK_MAIN();
