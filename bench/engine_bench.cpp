// One generation (oneg) with a plot that draws nothing, per function of the
// table, topology and size, on all threads; then the large sizes per thread count
// (Threads/.../<threads>, 0 for all) beside the memory traffic of such a
// generation alone (Stream/...) and the team of threads alone (Team/...),
// the generator alone, and initialisation per thread count.
// 1e9 / items_per_second is the cost of one particle-coordinate-generation
// (or particle-coordinate initialised) in nanoseconds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_swarm.h"

namespace corvane::bench {
namespace {

void generation(benchmark::State& state, const SwarmParams& params,
                const Parallelism& parallelism) {
    BenchRun run(params, parallelism);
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
    // Run's dimension: Schaffer F6 runs in two whatever was entered.
    const auto cells = static_cast<std::int64_t>(run.params.popSize) * run.params.dimension;
    state.SetItemsProcessed(state.iterations() * cells);
}

void initialisation(benchmark::State& state, SwarmParams params, const Parallelism& parallelism) {
    Swarm swarm;
    FixedSeedRandom random(kScatterSeed);
    for (auto _ : state) {
        initialise(params, swarm, random, kScatterSeed, parallelism);
        benchmark::DoNotOptimize(swarm.posRow(1));
    }
    const auto cells = static_cast<std::int64_t>(params.popSize) * params.dimension;
    state.SetItemsProcessed(state.iterations() * cells);
}

// The memory traffic of one generation without its arithmetic, draws or
// meetings between phases: the score's read of the positions, then the
// move's read of positions, velocities and bests and its write of
// positions and velocities, each thread over its own part's rows, many
// passes to a wake-up. What a generation of this size on these threads
// cannot go below.
void stream(benchmark::State& state, const Workload& workload, const Parallelism& parallelism) {
    BenchRun run(workloadParams(workload, 0, FunctionCode::sphere), parallelism);
    Swarm& swarm = run.swarm;
    const int popSize = swarm.popSize();
    const auto dimension = static_cast<std::size_t>(swarm.dimension());
    const int parts = std::min(threadCount(parallelism), popSize);
    constexpr int kPasses = 16;
    std::vector<double> sums(static_cast<std::size_t>(parts));
    for (auto _ : state) {
        forEachPart(parallelism, parts, [&](int part) {
            const ParticleRange range = partOf(popSize, parts, part);
            double sum = 0.0;
            for (int pass = 0; pass < kPasses; ++pass) {
                for (int i = range.first; i <= range.last; ++i) {
                    const float* pos = swarm.posRow(i);
                    float squares = 0.0F;
                    for (std::size_t d = 0; d < dimension; ++d) {
                        squares += pos[d] * pos[d];
                    }
                    sum += squares;
                }
                for (int i = range.first; i <= range.last; ++i) {
                    float* pos = swarm.posRow(i);
                    float* vel = swarm.velRow(i);
                    const float* best = swarm.pBestRow(i);
                    // Settles on the bests with no velocity: no value grows
                    // or goes subnormal, whatever the passes.
                    for (std::size_t d = 0; d < dimension; ++d) {
                        const float v = best[d] - pos[d] + 0.0F * vel[d];
                        vel[d] = v;
                        pos[d] += v;
                    }
                }
            }
            sums[static_cast<std::size_t>(part)] = sum;
        });
        benchmark::DoNotOptimize(sums.data());
        benchmark::ClobberMemory();
    }
    const auto cells = static_cast<std::int64_t>(popSize) * swarm.dimension();
    state.SetItemsProcessed(state.iterations() * kPasses * cells);
}

// What the team alone costs a generation: waking it, the meeting between
// the phases and the wait for the last, with parts that do nothing.
void team(benchmark::State& state, const Parallelism& parallelism) {
    const int parts = threadCount(parallelism);
    std::vector<int> touched(static_cast<std::size_t>(parts));
    for (auto _ : state) {
        forEachPartInTwoPhases(
            parallelism, parts, [&](int part) { ++touched[static_cast<std::size_t>(part)]; }, [] {},
            [&](int part) { ++touched[static_cast<std::size_t>(part)]; });
    }
    benchmark::DoNotOptimize(touched.data());
}

// The generator on its own: draws a block at a time, and the jump a part of
// a large swarm makes to its first particle's draws.
void draws(benchmark::State& state) {
    Xoshiro128Plus random(kScatterSeed);
    std::vector<float> out(std::size_t{1} << 16U);
    for (auto _ : state) {
        random.fill(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(out.size()));
}

void jump(benchmark::State& state) {
    const Xoshiro128Plus random(kScatterSeed);
    constexpr std::uint64_t kDrawsOfHalfASwarm = std::uint64_t{3} * 5000 * 100;
    for (auto _ : state) {
        benchmark::DoNotOptimize(random.ahead(kDrawsOfHalfASwarm)->uniform());
    }
}

// The thread counts of the thread axis; 0 is all the hardware's.
constexpr int kThreadCounts[] = {1, 2, 4, 8, 0};

constexpr Workload kThreadWorkloads[] = {{5000, 30}, {10000, 100}, {1000, 1000}};

// A large swarm, 1.2 GB of coordinates: far above the parallel threshold,
// yet small enough for a shared machine.
constexpr Workload kInitialisedSwarm{10000, 10000};

std::string workloadName(const Workload& workload) {
    return std::to_string(workload.popSize) + "/" + std::to_string(workload.dimension);
}

// Every function of the table at every size; a function of a fixed
// dimension at each population once, named with its own dimension.
void registerGenerations() {
    for (const BenchmarkFunction& function : kBenchmarkFunctions) {
        for (const Topology& topology : kTopologies) {
            std::vector<std::string> names;
            for (const Workload& workload : kWorkloads) {
                const SwarmParams params = workloadParams(workload, topology.gloLoc, function.code);
                const std::string name = "Generation/" + std::string(function.name) + "/" +
                                         std::string(topology.name) + "/" +
                                         std::to_string(workload.popSize) + "/" +
                                         std::to_string(runDimension(params));
                if (std::find(names.begin(), names.end(), name) != names.end()) {
                    continue;
                }
                names.push_back(name);
                benchmark::RegisterBenchmark(name.c_str(), generation, params, Parallelism{})
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime();
            }
        }
    }
}

void registerAll() {
    registerGenerations();
    // The functions of the entered dimension; Schaffer F6's two coordinates
    // make no large swarm.
    for (const BenchmarkFunction& function : kBenchmarkFunctions) {
        if (function.fixedDimension != 0) {
            continue;
        }
        for (const Workload& workload : kThreadWorkloads) {
            for (const int threads : kThreadCounts) {
                const std::string name = "Threads/" + std::string(function.name) + "/global/" +
                                         workloadName(workload) + "/" + std::to_string(threads);
                benchmark::RegisterBenchmark(name.c_str(), generation,
                                             workloadParams(workload, 0, function.code),
                                             Parallelism{threads})
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime();
            }
        }
    }
    for (const Workload& workload : kThreadWorkloads) {
        for (const int threads : kThreadCounts) {
            const std::string name =
                "Stream/" + workloadName(workload) + "/" + std::to_string(threads);
            benchmark::RegisterBenchmark(name.c_str(), stream, workload, Parallelism{threads})
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
        }
    }
    for (const int threads : kThreadCounts) {
        const std::string name = "Team/" + std::to_string(threads);
        benchmark::RegisterBenchmark(name.c_str(), team, Parallelism{threads})
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("Generator/fill", draws)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Generator/ahead", jump);
    for (const int threads : kThreadCounts) {
        const std::string name =
            "Initialise/" + workloadName(kInitialisedSwarm) + "/" + std::to_string(threads);
        benchmark::RegisterBenchmark(name.c_str(), initialisation,
                                     workloadParams(kInitialisedSwarm, 0, FunctionCode::sphere),
                                     Parallelism{threads})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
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
