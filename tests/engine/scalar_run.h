#pragma once

// The fixed runs of tests/engine/swarm_digest.h once more, written out
// plainly from the rules of a generation: one particle and one value at a
// time, the fitness that of tests/engine/scalar_fitness.h, and nothing of
// the engine's but its scatter. Its digests must be the
// engine's, so the pinned ones are checked by a second, independent hand.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/benchmarks.h"
#include "engine/dot_plotter.h"
#include "engine/random_source.h"
#include "engine/swarm_state.h"
#include "tests/engine/scalar_fitness.h"
#include "tests/engine/swarm_digest.h"
#include "tests/support/fixed_runs.h"

namespace corvane::testing {

// Particle i's neighbour `offset` places along the ring.
inline int ringNeighbour(int i, int offset, int popSize) {
    return (i - 1 + offset + popSize) % popSize + 1;
}

// The lowest personal best of the ring around i, the first of equals from
// nbrSize/2 below to nbrSize/2 above; the swarm's best in global mode.
inline int scalarNeighbourhoodBest(const SwarmParams& params, const Swarm& swarm, int i) {
    if (params.gloLoc <= 0) {
        return swarm.gBest;
    }
    const int half = swarm.nbrSize / 2;
    int best = ringNeighbour(i, -half, swarm.popSize());
    for (int offset = -half + 1; offset <= half; ++offset) {
        const int member = ringNeighbour(i, offset, swarm.popSize());
        if (swarm.pBestVal(member) < swarm.pBestVal(best)) {
            best = member;
        }
    }
    return best;
}

inline void scalarScore(FunctionCode function, Swarm& swarm, int nIter) {
    for (int i = 1; i <= swarm.popSize(); ++i) {
        swarm.fitness(i) = scalarFitness(function, swarm.posRow(i), swarm.dimension());
    }
    if (nIter == 1) {
        // The personal bests stay where the scatter put them.
        swarm.gBest = 1;
        for (int i = 1; i <= swarm.popSize(); ++i) {
            swarm.pBestVal(i) = swarm.fitness(i);
            if (swarm.pBestVal(i) < swarm.pBestVal(swarm.gBest)) {
                swarm.gBest = static_cast<std::int16_t>(i);
            }
        }
        return;
    }
    for (int i = 1; i <= swarm.popSize(); ++i) {
        if (swarm.fitness(i) < swarm.pBestVal(i)) {
            swarm.pBestVal(i) = swarm.fitness(i);
            for (int d = 1; d <= swarm.dimension(); ++d) {
                swarm.pBest(i, d) = swarm.pos(i, d);
            }
            if (swarm.pBestVal(i) < swarm.pBestVal(swarm.gBest)) {
                swarm.gBest = static_cast<std::int16_t>(i);
            }
        }
    }
}

inline PlotDot scalarDot(const Swarm& swarm, int i, DotKind kind) {
    return {swarm.pos(i, 1), swarm.dimension() >= 2 ? swarm.pos(i, 2) : 0.0F, kind};
}

// Particle i takes its 3 D draws (r1 unused), pulls towards its own best
// and its neighbourhood's, is limited to maxV and moves, and its dots go
// to the plot.
inline void scalarMove(const SwarmParams& params, Swarm& swarm, RandomSource& random, double w,
                       int i, DotPlotter& plot) {
    const int lBest = scalarNeighbourhoodBest(params, swarm, i);
    const PlotDot before = scalarDot(swarm, i, DotKind::erase);
    for (int d = 1; d <= swarm.dimension(); ++d) {
        random.uniform();
        const double r2 = random.uniform();
        const double r3 = random.uniform();
        const double x = swarm.pos(i, d);
        const double pull = 2.0 * r2 * (swarm.pBest(i, d) - x);
        const double inertia = w * swarm.vel(i, d);
        const double social = 2.0 * r3 * (swarm.pBest(lBest, d) - x);
        auto v = static_cast<float>(pull + inertia + social);
        if (v > params.maxV) {
            v = params.maxV;
        } else if (v < -params.maxV) {
            v = -params.maxV;
        }
        swarm.vel(i, d) = v;
        swarm.pos(i, d) += v;
    }
    const PlotDot dots[] = {before, scalarDot(swarm, i, DotKind::particle),
                            scalarDot(swarm, lBest, DotKind::neighbourhoodBest)};
    plot.draw({dots, params.gloLoc > 0 ? 3U : 2U});
}

// The digest of the run of function for the case, as runDigest folds it.
inline std::uint64_t scalarRunDigest(FunctionCode function, const DigestCase& c) {
    SwarmParams params = workloadParams(c.workload, c.gloLoc, function);
    params.maxIter = static_cast<std::int16_t>(c.generations);
    Swarm swarm;
    Xoshiro128Plus scatter(kScatterSeed);
    initialise(params, swarm, scatter, kScatterSeed);
    PlainXoshiro random(kGenerationSeed);
    Digest digest;
    DigestPlotter plot(digest);
    for (int nIter = 1; nIter <= c.generations; ++nIter) {
        scalarScore(function, swarm, nIter);
        const auto w =
            static_cast<float>(static_cast<double>(params.maxIter - nIter) *
                                   (static_cast<double>(params.inertiaW) - 0.4) / params.maxIter +
                               0.4);
        for (int i = 1; i <= swarm.popSize(); ++i) {
            scalarMove(params, swarm, random, w, i, plot);
        }
        const int last = swarm.popSize();
        swarm.lBest = static_cast<std::int16_t>(scalarNeighbourhoodBest(params, swarm, last));
        if (params.gloLoc > 0) {
            const int half = swarm.nbrSize / 2;
            for (int k = 0; k <= swarm.nbrSize; ++k) {
                swarm.nbrRing(k) = static_cast<std::int16_t>(ringNeighbour(last, k - half, last));
            }
        }
        const PlotDot best = scalarDot(swarm, swarm.gBest, DotKind::globalBest);
        plot.draw({&best, 1});
        const double bestValue = swarm.pBestVal(swarm.gBest);
        digest.add(nIter >= params.maxIter || bestValue < params.minError);
        digest.add(swarm.gBest);
        digest.add(bestValue);
    }
    addSwarm(digest, swarm);
    return digest.value();
}

}  // namespace corvane::testing
