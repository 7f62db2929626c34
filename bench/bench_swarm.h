#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "engine/benchmarks.h"
#include "engine/generation.h"
#include "engine/parallelism.h"
#include "engine/random_source.h"
#include "engine/swarm_state.h"
#include "tests/support/fixed_runs.h"
#include "tests/support/fixed_seed_random.h"
#include "tests/support/null_plotter.h"

namespace corvane::bench {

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

// A run as Run starts it, on the fixed seeds, with the generator the program
// uses for the generations.
struct BenchRun {
    explicit BenchRun(SwarmParams runParams, Parallelism runParallelism = {})
        : params(std::move(runParams)), parallelism(runParallelism) {
        restart();
    }

    void restart() {
        FixedSeedRandom scatter(kScatterSeed);
        initialise(params, swarm, scatter, kScatterSeed, parallelism);
        random.seed(kGenerationSeed);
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
