#include "engine/generation.h"

#include <cstddef>
#include <vector>

#include "engine/benchmarks.h"
#include "engine/dot_plotter.h"
#include "engine/random_source.h"
#include "engine/swarm_state.h"

namespace corvane {

namespace {

using Evaluator = void (*)(Swarm&, int);

void adoptAsPersonalBest(Swarm& swarm, int i) {
    swarm.pBestVal(i) = swarm.fitness(i);
    const float* pos = swarm.posRow(i);
    float* pBest = swarm.pBestRow(i);
    for (int d = 0; d < swarm.dimension(); ++d) {
        pBest[d] = pos[d];
    }
}

// In the first generation every particle's first score is its best, and the
// swarm's best is the lowest of them (the earliest of equals). Afterwards
// only a particle that improves on its own best can take the swarm's.
void scoreAndTrackBests(Swarm& swarm, Evaluator evaluator, int nIter) {
    for (int i = 1; i <= swarm.popSize(); ++i) {
        if (evaluator != nullptr) {
            evaluator(swarm, i);
        }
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

void move(Swarm& swarm, int i) {
    float* pos = swarm.posRow(i);
    const float* vel = swarm.velRow(i);
    for (int d = 0; d < swarm.dimension(); ++d) {
        pos[d] += vel[d];
    }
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

void moveParticle(const SwarmParams& params, Swarm& swarm, DotPlotter& plot,
                  std::span<const float> draws, float w, int i) {
    const int lBest = neighbourhoodBestOf(params, swarm, i);
    swarm.lBest = static_cast<std::int16_t>(lBest);

    const auto dimension = static_cast<std::size_t>(swarm.dimension());
    updateVelocity({swarm.velRow(i), dimension}, {swarm.posRow(i), dimension},
                   {swarm.pBestRow(i), dimension}, {swarm.pBestRow(lBest), dimension}, draws, w,
                   params.maxV);

    const Dot before = dotOf(swarm, i);
    plot.erase(before.x, before.y);
    move(swarm, i);
    const Dot after = dotOf(swarm, i);
    plot.particle(after.x, after.y);
    if (params.gloLoc > 0) {
        // Where that particle is now, moved already or not yet.
        const Dot best = dotOf(swarm, lBest);
        plot.neighbourhoodBest(best.x, best.y);
    }
}

}  // namespace

float scheduledWeight(const SwarmParams& params, int nIter) {
    const int remaining = params.maxIter - nIter;
    return static_cast<float>(static_cast<double>(remaining) *
                                  (static_cast<double>(params.inertiaW) - 0.4) / params.maxIter +
                              0.4);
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
    for (std::size_t d = 0; d < vel.size(); ++d) {
        const double r2 = draws[3 * d + 1];
        const double r3 = draws[3 * d + 2];
        const double here = pos[d];
        const double updated = 2.0 * r2 * (static_cast<double>(pBest[d]) - here) +
                               weight * static_cast<double>(vel[d]) +
                               2.0 * r3 * (static_cast<double>(nbrBest[d]) - here);
        float v = static_cast<float>(updated);
        v = v > maxV ? maxV : (v < -maxV ? -maxV : v);
        vel[d] = v;
    }
}

GenerationSummary oneg(const SwarmParams& params, Swarm& swarm, RandomSource& random,
                       DotPlotter& plot, int nIter) {
    if (swarm.popSize() < 1) {
        return {true, swarm.gBest, 0.0};
    }
    const float w = scheduledWeight(params, nIter);
    const BenchmarkFunction* function = findFunction(params.funType);
    scoreAndTrackBests(swarm, function != nullptr ? function->evaluator : nullptr, nIter);

    std::vector<float> draws(3 * static_cast<std::size_t>(swarm.dimension()));
    for (int i = 1; i <= swarm.popSize(); ++i) {
        random.fill(draws);
        moveParticle(params, swarm, plot, draws, w, i);
    }

    const Dot best = dotOf(swarm, swarm.gBest);
    plot.globalBest(best.x, best.y);

    const double bestValue = swarm.pBestVal(swarm.gBest);
    return {nIter >= params.maxIter || bestValue < params.minError, swarm.gBest, bestValue};
}

}  // namespace corvane
