#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/parallelism.h"

namespace corvane {

class DotPlotter;
class RandomSource;
class Swarm;
struct SwarmParams;

struct GenerationSummary {
    bool terminated = false;
    std::int16_t bestIndex = 0;
    double bestValue = 0.0;
    // Asked to give up, the step stopped with the swarm half done; nothing
    // else in the summary holds.
    bool givenUp = false;
};

// Advances the swarm by one generation: scoring and bests, neighbourhood
// best, velocity update with its limit, the move and its dots, and the
// termination test. nIter is 1 for the first generation of a run.
// The work is shared among threads as parallelism says, with the same
// result bits, dots and dot order for any setting. A large swarm checks
// parallelism's giveUp between slices of particles.
GenerationSummary oneg(const SwarmParams& params, Swarm& swarm, RandomSource& random,
                       DotPlotter& plot, int nIter, const Parallelism& parallelism = {});

// The steps oneg is made of, public so each can be checked on its own. A
// large swarm runs the parts of the scoring and of the move on one team of
// threads, from the same pieces these steps run.

// The inertia weight of generation nIter: the entered weight at generation
// 0, falling linearly to 0.4 at maxIter.
float scheduledWeight(const SwarmParams& params, int nIter);

// Scores every particle through evaluate() and keeps the bests. In
// generation 1 each first score is that particle's best and the swarm's
// best is the lowest of them, the earliest of equals; the personal best
// positions stay where initialisation put them. Afterwards a particle
// that scores strictly below its own best moves its best there, and only
// such a particle can take gBest, by beating the holder strictly. On the
// calling thread.
void scoreAndTrackBests(const SwarmParams& params, Swarm& swarm, int nIter);

// The neighbourhood best of particle i. In local mode (gloLoc > 0) it is the
// lowest pBestVal on the ring of nbrSize/2 particles either side of i, first
// of equals in ring order; otherwise it is gBest.
int neighbourhoodBestOf(const SwarmParams& params, const Swarm& swarm, int i);

// Writes particle i's ring, from nbrSize/2 below it to nbrSize/2 above,
// into nbrRing(0..nbrSize); a generation leaves the last particle's there.
void recordRing(Swarm& swarm, int i);

// The draws a generation takes for each coordinate of every particle, in
// particle and coordinate order: r1, r2 and r3 of updateVelocity.
inline constexpr std::size_t kMoveDrawsPerCoordinate = 3;

// For each coordinate d, with its draws r1, r2, r3 the d-th
// kMoveDrawsPerCoordinate of draws:
//
//   vel(d) = 2 r2 (pBest(d) - pos(d)) + w vel(d) + 2 r3 (nbrBest(d) - pos(d))
//
// summed in double in that order and stored as a single, then limited to
// [-maxV, maxV]. r1 is drawn but unused: the inertia is the scheduled w.
void updateVelocity(std::span<float> vel, std::span<const float> pos, std::span<const float> pBest,
                    std::span<const float> nbrBest, std::span<const float> draws, float w,
                    float maxV);

// pos(d) += vel(d), rounded to single; positions are never limited.
void move(std::span<float> pos, std::span<const float> vel);

}  // namespace corvane
