// One generation (oneg) with a plot that draws nothing, per function,
// topology and size. 1e9 / items_per_second is the cost of one
// particle-coordinate-generation in nanoseconds.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_swarm.h"

namespace corvane::bench {
namespace {

void generation(benchmark::State& state, const SwarmParams& params) {
    BenchRun run(params);
    // The first generation of a run takes its own branch; the timed loop
    // stays in the steady state, restarting the run when it would end.
    run.step();
    for (auto _ : state) {
        if (run.nIter > params.maxIter) {
            state.PauseTiming();
            run.restart();
            run.step();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(run.step());
    }
    const auto cells = static_cast<std::int64_t>(params.popSize) * params.dimension;
    state.SetItemsProcessed(state.iterations() * cells);
}

void registerAll() {
    for (const Function& function : kTimedFunctions) {
        for (const Topology& topology : kTopologies) {
            for (const Workload& workload : kWorkloads) {
                const std::string name = "Generation/" + std::string(function.name) + "/" +
                                         std::string(topology.name) + "/" +
                                         std::to_string(workload.popSize) + "/" +
                                         std::to_string(workload.dimension);
                benchmark::RegisterBenchmark(name.c_str(), generation,
                                             benchParams(workload, topology.gloLoc, function.code))
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
    corvane::bench::registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
