#include <benchmark/benchmark.h>

#include "App/AutomationCommands.h"
#include "BenchmarkApplication.h"

// The benchmarks run inside the launched application, so that the frame benchmarks
// measure its real screens; the others build their own views and ignore it.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    installAutomationCommands();
    const int status = BenchmarkApplication::run(argc, argv, [] { benchmark::RunSpecifiedBenchmarks(); });
    benchmark::Shutdown();
    // Figures of a run that lost its screen on the way measure something else.
    if (status == 0 && BenchmarkApplication::lostAScreen()) return 1;
    return status;
}
