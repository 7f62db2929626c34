#pragma once

#include <cstdint>

namespace corvane {

class DotPlotter;
class RandomSource;
class Swarm;
struct SwarmParams;

struct GenerationSummary {
    bool terminated = false;
    std::int16_t bestIndex = 0;
    double bestValue = 0.0;
};

// Advances the swarm by one generation: scoring and bests, neighbourhood
// best, velocity update with its limit, the move and its dots, and the
// termination test. nIter is 1 for the first generation of a run.
GenerationSummary oneg(const SwarmParams& params, Swarm& swarm, RandomSource& random,
                       DotPlotter& plot, int nIter);

}  // namespace corvane
