#pragma once

// A smoke run of a benchmark (QORV_BENCH_SMOKE=1, as the bench-smoke tests
// set it): every case runs once and briefly, on smaller data, to show that
// the benchmark still runs to its end. Its figures mean nothing.

#include <cstdlib>
#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

namespace qorv::bench {

inline bool SmokeRun()
{
    static const bool smoke = [] {
        const char* value = std::getenv("QORV_BENCH_SMOKE");
        return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
    }();
    return smoke;
}

// `full` in a measuring run, `brief` in a smoke run: a duration, a count of
// repetitions, a size.
template <typename T>
T Brief(T full, T brief)
{
    return SmokeRun() ? brief : full;
}

// A benchmark that cannot run on this machine for want of something outside
// the program (an X display, a sound server): the smoke test reports it as
// skipped rather than failed, by the prefix of the message.
inline void SkipUnavailable(benchmark::State& state, const std::string& why)
{
    state.SkipWithError(("unavailable here: " + why).c_str());
}

} // namespace qorv::bench
