#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

namespace qorv::bench {

// The main of a benchmark of windows: a QApplication (the offscreen platform
// unless another is asked for; no display is needed), then the benchmarks.
inline int RunQtBenchmarks(int argc, char** argv)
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

} // namespace qorv::bench
