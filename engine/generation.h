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
//
// For particle i, coordinate d, with three fresh draws r1, r2, r3 (r1 is
// drawn but unused) and w the inertia weight falling linearly from the
// entered value towards 0.4 at the last generation:
//
//   vel(i,d) = 2 r2 (pBest(i,d) - pos(i,d)) + w vel(i,d) + 2 r3 (pBest(lBest,d) - pos(i,d))
//
// limited to [-maxV, maxV]; then pos(i,d) += vel(i,d).
GenerationSummary oneg(const SwarmParams& params, Swarm& swarm, RandomSource& random,
                       DotPlotter& plot, int nIter);

// (maxIter - nIter) * (inertiaW - 0.4) / maxIter + 0.4
float scheduledWeight(const SwarmParams& params, int nIter);

}  // namespace corvane
