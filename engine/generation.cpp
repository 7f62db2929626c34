#include "engine/generation.h"

#include <algorithm>
#include <cstddef>

#include "engine/benchmarks.h"
#include "engine/dot_plotter.h"
#include "engine/random_source.h"
#include "engine/swarm_state.h"

// On x86-64 the movement phase is also built for AVX2, and the better build
// is chosen when the program starts; the arithmetic, and so every result, is
// the same in both (no fused multiply-add: the engine is built without
// contraction). The choice is made once per generation, not per particle,
// and the steps the phase calls from this file are built into it (flatten),
// from the same source as their own plain build.
// Clang cannot combine the two attributes; its build keeps the baseline code.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define CORVANE_VECTOR_CLONES __attribute__((target_clones("avx2", "default"), flatten))
#else
#define CORVANE_VECTOR_CLONES
#endif

namespace corvane {

namespace {

void adoptAsPersonalBest(Swarm& swarm, int i) {
    swarm.pBestVal(i) = swarm.fitness(i);
    const float* pos = swarm.posRow(i);
    float* pBest = swarm.pBestRow(i);
    for (int d = 0; d < swarm.dimension(); ++d) {
        pBest[d] = pos[d];
    }
}

// One wrap each way is enough because nbrSize never exceeds the population.
int ringMember(int i, int offset, int popSize) {
    int j = i + offset;
    if (j < 1) {
        j += popSize;
    }
    if (j > popSize) {
        j -= popSize;
    }
    return j;
}

struct Dot {
    float x;
    float y;
};

// Coordinates 1 and 2 of particle i; a one-coordinate swarm (refused by the
// range check) draws on the x axis rather than reading past its row.
Dot dotOf(const Swarm& swarm, int i) {
    return {swarm.pos(i, 1), swarm.dimension() >= 2 ? swarm.pos(i, 2) : 0.0F};
}

// Coordinates are updated a block at a time, with the block's r2 and r3
// split out of the draws and widened to double on the stack first, so the
// update reads every array with unit stride and vectorises, and no
// generation allocates.
constexpr std::size_t kBlockCoordinates = 256;

struct BlockDraws {
    double r2[kBlockCoordinates];
    double r3[kBlockCoordinates];
};

void splitDraws(const float* draws, std::size_t count, BlockDraws& out) {
    for (std::size_t d = 0; d < count; ++d) {
        out.r2[d] = draws[3 * d + 1];
        out.r3[d] = draws[3 * d + 2];
    }
}

void moveParticle(const SwarmParams& params, Swarm& swarm, RandomSource& random, DotPlotter& plot,
                  float w, int i) {
    const int lBest = neighbourhoodBestOf(params, swarm, i);
    swarm.lBest = static_cast<std::int16_t>(lBest);

    const Dot before = dotOf(swarm, i);
    const auto dimension = static_cast<std::size_t>(swarm.dimension());
    const std::span<float> vel{swarm.velRow(i), dimension};
    const std::span<float> pos{swarm.posRow(i), dimension};
    const std::span<const float> pBest{swarm.pBestRow(i), dimension};
    const std::span<const float> nbrBest{swarm.pBestRow(lBest), dimension};
    float scratch[3 * kBlockCoordinates];
    for (std::size_t first = 0; first < dimension; first += kBlockCoordinates) {
        const std::size_t count = std::min(kBlockCoordinates, dimension - first);
        const std::span<const float> draws = random.take({scratch, 3 * count});
        const std::span<float> blockVel = vel.subspan(first, count);
        updateVelocity(blockVel, pos.subspan(first, count), pBest.subspan(first, count),
                       nbrBest.subspan(first, count), draws, w, params.maxV);
        move(pos.subspan(first, count), blockVel);
    }

    plot.erase(before.x, before.y);
    const Dot after = dotOf(swarm, i);
    plot.particle(after.x, after.y);
    if (params.gloLoc > 0) {
        // Where that particle is now, moved already or not yet.
        const Dot best = dotOf(swarm, lBest);
        plot.neighbourhoodBest(best.x, best.y);
    }
}

CORVANE_VECTOR_CLONES void moveSwarm(const SwarmParams& params, Swarm& swarm, RandomSource& random,
                                     DotPlotter& plot, float w) {
    for (int i = 1; i <= swarm.popSize(); ++i) {
        moveParticle(params, swarm, random, plot, w, i);
    }
}

}  // namespace

float scheduledWeight(const SwarmParams& params, int nIter) {
    const int remaining = params.maxIter - nIter;
    return static_cast<float>(static_cast<double>(remaining) *
                                  (static_cast<double>(params.inertiaW) - 0.4) / params.maxIter +
                              0.4);
}

void scoreAndTrackBests(const SwarmParams& params, Swarm& swarm, int nIter) {
    for (int i = 1; i <= swarm.popSize(); ++i) {
        evaluate(params, swarm, i);
        if (nIter == 1) {
            swarm.pBestVal(i) = swarm.fitness(i);
            if (i == 1 || swarm.pBestVal(i) < swarm.pBestVal(swarm.gBest)) {
                swarm.gBest = static_cast<std::int16_t>(i);
            }
        } else if (swarm.fitness(i) < swarm.pBestVal(i)) {
            adoptAsPersonalBest(swarm, i);
            if (swarm.pBestVal(i) < swarm.pBestVal(swarm.gBest)) {
                swarm.gBest = static_cast<std::int16_t>(i);
            }
        }
    }
}

int neighbourhoodBestOf(const SwarmParams& params, Swarm& swarm, int i) {
    // A negative gloLoc cannot pass the range check; treating it as global
    // keeps lBest a real particle all the same.
    if (params.gloLoc <= 0) {
        return swarm.gBest;
    }
    const int size = swarm.nbrSize;
    int best = 0;
    for (int k = 0; k <= size; ++k) {
        const int member = ringMember(i, k - size / 2, swarm.popSize());
        swarm.nbrRing(k) = static_cast<std::int16_t>(member);
        if (k == 0 || swarm.pBestVal(member) < swarm.pBestVal(best)) {
            best = member;
        }
    }
    return best;
}

void updateVelocity(std::span<float> vel, std::span<const float> pos, std::span<const float> pBest,
                    std::span<const float> nbrBest, std::span<const float> draws, float w,
                    float maxV) {
    const double weight = w;
    BlockDraws split;
    for (std::size_t first = 0; first < vel.size(); first += kBlockCoordinates) {
        const std::size_t count = std::min(kBlockCoordinates, vel.size() - first);
        splitDraws(draws.data() + 3 * first, count, split);
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t d = first + k;
            const double x = pos[d];
            const double updated = 2.0 * split.r2[k] * (static_cast<double>(pBest[d]) - x) +
                                   weight * static_cast<double>(vel[d]) +
                                   2.0 * split.r3[k] * (static_cast<double>(nbrBest[d]) - x);
            const auto v = static_cast<float>(updated);
            vel[d] = v > maxV ? maxV : (v < -maxV ? -maxV : v);
        }
    }
}

void move(std::span<float> pos, std::span<const float> vel) {
    for (std::size_t d = 0; d < pos.size(); ++d) {
        pos[d] += vel[d];
    }
}

GenerationSummary oneg(const SwarmParams& params, Swarm& swarm, RandomSource& random,
                       DotPlotter& plot, int nIter) {
    if (swarm.popSize() < 1) {
        return {true, swarm.gBest, 0.0};
    }
    const float w = scheduledWeight(params, nIter);
    scoreAndTrackBests(params, swarm, nIter);

    moveSwarm(params, swarm, random, plot, w);

    const Dot best = dotOf(swarm, swarm.gBest);
    plot.globalBest(best.x, best.y);

    const double bestValue = swarm.pBestVal(swarm.gBest);
    return {nIter >= params.maxIter || bestValue < params.minError, swarm.gBest, bestValue};
}

}  // namespace corvane
