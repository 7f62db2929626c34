#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/generation.h"
#include "engine/swarm_state.h"
#include "output/run_history.h"
#include "tests/support/fixed_seed_random.h"
#include "tests/support/null_plotter.h"

namespace corvane {

// The history of one run of the engine from seed to its end, recorded as
// the controller records it.
inline std::vector<HistoryEntry> engineRunHistory(SwarmParams params, std::uint64_t seed) {
    Swarm swarm;
    FixedSeedRandom random;
    initialise(params, swarm, random, seed);
    NullPlotter dots;
    RunHistory history;
    for (int generation = 1;; ++generation) {
        const GenerationSummary summary = oneg(params, swarm, random, dots, generation);
        history.record(generation, summary.bestValue, summary.bestIndex,
                       {&swarm.fitness(1), static_cast<std::size_t>(swarm.popSize())});
        if (summary.terminated) {
            break;
        }
    }
    return {history.entries().begin(), history.entries().end()};
}

}  // namespace corvane
