// The landscape window's picture, 1920 x 1080 grid points, for each function
// of the table with coordinates 3..D held (D = 2 and D = 30), on one thread
// and on all: the values, the scale and the coloured pixels with their
// contour lines, all that is drawn off the window's thread. Beside each, a
// generation of the engine for the same function and dimension on the same
// threads, and at the end the cost of a grid point against the cost of a
// particle-coordinate (goal: a grid point no dearer).
//
//   landscape_bench            (taskset -c 0 landscape_bench for one core)

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_swarm.h"
#include "output/landscape_worker.h"

namespace corvane::bench {
namespace {

constexpr int kColumns = 1920;
constexpr int kRows = 1080;
constexpr int kDimensions[] = {2, 30};
constexpr int kThreads[] = {1, 0};
// The engine's side: a swarm large enough to share among threads.
constexpr int kEnginePopulation = 5000;

std::vector<float> heldCoordinates(int dimension) {
    std::vector<float> held;
    for (int d = 3; d <= dimension; ++d) {
        held.push_back(0.37F * static_cast<float>(d % 7) - 1.1F);
    }
    return held;
}

void landscape(benchmark::State& state, const BenchmarkFunction& function, int dimension,
               int threads) {
    const float maxP = windowDefaults(function.code).maxP;
    const LandscapeJob job{{function.code,
                            {-maxP * 16.0 / 9.0, maxP * 16.0 / 9.0, -maxP, maxP},
                            kColumns,
                            kRows,
                            heldCoordinates(dimension)},
                           2};
    LandscapePicture picture;
    for (auto _ : state) {
        drawLandscape(job, picture, Parallelism{.threads = threads});
        benchmark::DoNotOptimize(picture.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}

void generation(benchmark::State& state, const SwarmParams& params, int threads) {
    BenchRun run(params, Parallelism{.threads = threads});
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
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(run.params.popSize) *
                            run.params.dimension);
}

std::string key(const BenchmarkFunction& function, int dimension, int threads) {
    return std::string(function.name) + "/" + std::to_string(dimension) + "/" +
           std::to_string(threads);
}

void registerAll() {
    for (const BenchmarkFunction& function : kBenchmarkFunctions) {
        for (const int wanted : kDimensions) {
            const int dimension = function.fixedDimension != 0 ? function.fixedDimension : wanted;
            if (dimension != wanted) {
                continue;
            }
            for (const int threads : kThreads) {
                const std::string name = key(function, dimension, threads);
                benchmark::RegisterBenchmark(("Landscape/" + name).c_str(), landscape, function,
                                             dimension, threads)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
                benchmark::RegisterBenchmark(
                    ("Generation/" + name).c_str(), generation,
                    workloadParams({kEnginePopulation, dimension}, 0, function.code), threads)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
        }
    }
}

// Keeps each run's nanoseconds per item for the comparison at the end.
class Comparing final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto items = run.counters.find("items_per_second");
            if (items != run.counters.end() && items->second.value > 0.0) {
                nanoseconds[run.benchmark_name()] = 1e9 / items->second.value;
            }
        }
    }

    std::map<std::string, double> nanoseconds;
};

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
    using namespace corvane::bench;
    benchmark::Initialize(&argc, argv);
    registerAll();
    Comparing reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-28s %14s %22s %8s\n", "function/D/threads (0 all)", "ns a grid point",
                "ns a particle-coord.", "ratio");
    int dearer = 0;
    for (const auto& [name, gridNs] : reporter.nanoseconds) {
        if (!name.starts_with("Landscape/")) {
            continue;
        }
        const std::string rest = name.substr(std::string("Landscape/").size());
        const std::string shown = rest.substr(0, rest.find("/real_time"));
        const auto peer = reporter.nanoseconds.find("Generation/" + rest);
        if (peer == reporter.nanoseconds.end()) {
            continue;
        }
        const double ratio = gridNs / peer->second;
        dearer += ratio > 1.0 ? 1 : 0;
        std::printf("%-28s %14.3f %22.3f %8.2f%s\n", shown.c_str(), gridNs, peer->second, ratio,
                    ratio > 1.0 ? " DEARER" : "");
    }
    benchmark::Shutdown();
    return dearer == 0 ? 0 : 1;
}
