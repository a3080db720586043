// What the start-up check for a UTF-8 lyrics data file costs on the usual
// 5 MB Shift_JIS file, and what the check and the conversion cost on the same
// file saved as UTF-8.

#include "ProcessFolder.h"
#include "datafile.h"
#include "profile/Cp932.h"
#include "profile/FileSave.h"
#include "profile/Utf8DataFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

std::string Folder()
{
    static const std::string folder = [] {
        return qorv::bench::ProcessFolder("qorv-utf8-bench").string();
    }();
    return folder;
}

std::string ShiftJisFile()
{
    static const std::string path = [] {
        const std::string file = Folder() + "/sjis.qlt";
        qorv::bench::WriteBenchmarkDataFile(file);
        return file;
    }();
    return path;
}

std::string ReadAll(const std::string& path)
{
    qorv::FileIdentity identity;
    bool missing = false;
    std::string error;
    return qorv::ReadWholeFile(path, identity, missing, error).value_or(std::string());
}

// The start-up check as the window runs it: read the file, look at it.
void BM_StartupCheck(benchmark::State& state, bool utf8)
{
    const std::string sjis = ShiftJisFile();
    const std::string path = utf8 ? Folder() + "/utf8.qlt" : sjis;
    if (utf8) {
        const std::string text = qorv::cp932::Decode(ReadAll(sjis));
        qorv::FileIdentity saved;
        std::string error;
        qorv::SaveFileAtomically(path, text, saved, error);
    }
    for (auto _ : state) {
        const bool found = qorv::IsUtf8WithoutMark(ReadAll(path));
        if (found != utf8)
            state.SkipWithError("the check did not tell the file's encoding");
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK_CAPTURE(BM_StartupCheck, shift_jis_5mb, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartupCheck, utf8_5mb, true)->Unit(benchmark::kMillisecond);

// The whole conversion: backup, encode, atomic save.
void BM_Convert(benchmark::State& state)
{
    const std::string text = qorv::cp932::Decode(ReadAll(ShiftJisFile()));
    const std::string path = Folder() + "/convert.qlt";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(path + ".utf8.bak");
        qorv::FileIdentity saved;
        std::string error;
        qorv::SaveFileAtomically(path, text, saved, error);
        state.ResumeTiming();
        if (!qorv::ConvertUtf8FileToShiftJis(path).converted)
            state.SkipWithError("not converted");
    }
}
BENCHMARK(BM_Convert)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
