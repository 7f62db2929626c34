// corvane --batch's runs through runBatch, as the command line makes them:
// 30 runs of each function at the window's defaults, and 30 runs of
// Rastrigin at 40 x 30, on one thread and on every core
// (Batch/<what>/<threads>, 0 for all). items_per_second is runs a second;
// the speed-up is the all-threads figure over the one-thread figure.
// Batch/<what>/records/<threads> does the same with --history and --ioh,
// whose cost is its time over the one without.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "cli/batch_run.h"
#include "control/entry_fields.h"
#include "output/system_formats.h"

namespace corvane::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kRuns = 30;

// Reports go to memory where the machine has a memory-backed folder, so the
// flush of each report to disk does not time the disk.
fs::path resultsPath() {
    const fs::path folder =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    return folder / ("corvane-batch-bench-" + std::to_string(::getpid()) + ".txt");
}

void batch(benchmark::State& state, FunctionCode function, const char* dimension, bool records) {
    BatchSettings settings;
    settings.request.function = function;
    settings.request.seed = 1;
    settings.request.fieldTexts[entryIndex(Control::DimensionText)] = dimension;
    const fs::path output = resultsPath();
    settings.request.fieldTexts[entryIndex(Control::OutFileText)] = output.string();
    settings.runs = kRuns;
    settings.threads = static_cast<int>(state.range(0));
    const fs::path history = fs::path(output).replace_extension(".csv");
    const fs::path ioh = fs::path(output).replace_extension(".ioh");
    if (records) {
        settings.records.history = history.string();
        settings.records.ioh = ioh.string();
    }
    const LocaleFormats formats;
    for (auto _ : state) {
        BatchState batchState;
        std::ostringstream lines;
        std::ostringstream messages;
        if (runBatch(settings, formats, lines, messages, batchState) != kBatchSucceeded) {
            state.SkipWithError(messages.str().c_str());
            break;
        }
        fs::remove(output);
        fs::remove(history);
        fs::remove_all(ioh);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRuns));
}

void registerOne(const std::string& name, FunctionCode function, const char* dimension) {
    for (const bool records : {false, true}) {
        benchmark::RegisterBenchmark((name + (records ? "/records" : "")).c_str(), batch, function,
                                     dimension, records)
            ->Arg(1)
            ->Arg(0)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
}

void registerAll() {
    for (const BenchmarkFunction& function : kBenchmarkFunctions) {
        registerOne("Batch/" + std::string(function.name) + "/40x2", function.code, "2");
    }
    registerOne("Batch/rastrigin/40x30", FunctionCode::rastrigin, "30");
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
    corvane::bench::registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
