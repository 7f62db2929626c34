#pragma once

#include <cstdint>
#include <span>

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

// The steps oneg is made of, public so each can be checked on its own.

// The inertia weight of generation nIter: the entered weight at generation
// 0, falling linearly to 0.4 at maxIter.
float scheduledWeight(const SwarmParams& params, int nIter);

// The neighbourhood best of particle i. In local mode (gloLoc > 0) it is the
// lowest pBestVal on the ring of nbrSize/2 particles either side of i, first
// of equals in ring order, and the ring is left in nbrRing(0..nbrSize);
// otherwise it is gBest.
int neighbourhoodBestOf(const SwarmParams& params, Swarm& swarm, int i);

// For each coordinate d, with the draws r1, r2, r3 at draws[3d..3d+2]:
//
//   vel(d) = 2 r2 (pBest(d) - pos(d)) + w vel(d) + 2 r3 (nbrBest(d) - pos(d))
//
// summed in double in that order and stored as a single, then limited to
// [-maxV, maxV]. r1 is drawn but unused: the inertia is the scheduled w.
void updateVelocity(std::span<float> vel, std::span<const float> pos, std::span<const float> pBest,
                    std::span<const float> nbrBest, std::span<const float> draws, float w,
                    float maxV);

}  // namespace corvane
