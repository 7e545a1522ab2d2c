// The device benchmarks need the GUI thread's event loop (the switch posts its changes there), so
// they run under a QCoreApplication. Diagnostic lines are dropped: they would flood the report.
#include "DiagnosticLog.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    DiagnosticLog::setSink(DiagnosticLog::discard());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
