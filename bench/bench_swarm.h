#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "engine/benchmarks.h"
#include "engine/dot_plotter.h"
#include "engine/generation.h"
#include "engine/parallelism.h"
#include "engine/random_source.h"
#include "engine/swarm_state.h"
#include "tests/support/fixed_seed_random.h"

namespace corvane::bench {

// A plot that draws nothing, so a benchmark times the engine alone.
class NullPlotter final : public DotPlotter {
public:
    void draw(std::span<const PlotDot> /*dots*/) override {}
};

inline constexpr std::uint64_t kSeed = 20240611;

struct Workload {
    int popSize;
    int dimension;
};

// The sizes every engine benchmark and the peer comparison run.
inline constexpr Workload kWorkloads[] = {
    {40, 2}, {1000, 30}, {5000, 30}, {10000, 100}, {1000, 1000},
};

struct Topology {
    std::string_view name;
    std::int16_t gloLoc;
};

inline constexpr Topology kTopologies[] = {{"global", 0}, {"ring", 2}};

struct Function {
    std::string_view name;
    FunctionCode code;
};

inline constexpr Function kTimedFunctions[] = {
    {"sphere", FunctionCode::sphere},
    {"rastrigin", FunctionCode::rastrigin},
};

// The window's defaults apart from size, topology and function.
inline SwarmParams benchParams(Workload workload, std::int16_t gloLoc, FunctionCode function) {
    SwarmParams params;
    params.popSize = static_cast<std::int16_t>(workload.popSize);
    params.dimension = static_cast<std::int16_t>(workload.dimension);
    params.inertiaW = 0.9F;
    params.maxV = 10.0F;
    params.maxIter = 2000;
    params.maxP = 100.0F;
    params.minError = 0.0;
    params.gloLoc = gloLoc;
    params.funType = static_cast<std::int16_t>(function);
    return params;
}

// A run as Run starts it, on a fixed seed, with the generator the program
// uses for the generations.
struct BenchRun {
    explicit BenchRun(SwarmParams runParams, Parallelism runParallelism = {})
        : params(std::move(runParams)), parallelism(runParallelism) {
        restart();
    }

    void restart() {
        FixedSeedRandom scatter(kSeed);
        initialise(params, swarm, scatter, parallelism);
        random.seed(kSeed + 1);
        nIter = 1;
    }

    GenerationSummary step() { return oneg(params, swarm, random, plot, nIter++, parallelism); }

    SwarmParams params;
    Parallelism parallelism;
    Swarm swarm;
    Xoshiro128Plus random;
    NullPlotter plot;
    int nIter = 1;
};

}  // namespace corvane::bench
