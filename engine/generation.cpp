#include "engine/generation.h"

#include <span>
#include <vector>

#include "engine/benchmarks.h"
#include "engine/dot_plotter.h"
#include "engine/random_source.h"
#include "engine/swarm_state.h"

namespace corvane {

namespace {

constexpr int kDrawsPerCoordinate = 3;

void recordFirstScore(Swarm& swarm, int i) {
    swarm.pBestVal(i) = swarm.fitness(i);
    // The first generation's best is the lowest score, the earliest of equals.
    if (i == 1 || swarm.pBestVal(i) < swarm.pBestVal(swarm.gBest)) {
        swarm.gBest = static_cast<std::int16_t>(i);
    }
}

void recordScore(Swarm& swarm, int i) {
    if (!(swarm.fitness(i) < swarm.pBestVal(i))) {
        return;
    }
    swarm.pBestVal(i) = swarm.fitness(i);
    const float* pos = swarm.posRow(i);
    float* best = swarm.pBestRow(i);
    for (int d = 0; d < swarm.dimension(); ++d) {
        best[d] = pos[d];
    }
    if (swarm.pBestVal(i) < swarm.pBestVal(swarm.gBest)) {
        swarm.gBest = static_cast<std::int16_t>(i);
    }
}

void scoreAndTrackBests(const SwarmParams& params, Swarm& swarm, int nIter) {
    const BenchmarkFunction* function = findFunction(params.funType);
    if (function == nullptr) {
        return;
    }
    for (int i = 1; i <= swarm.popSize(); ++i) {
        function->evaluator(swarm, i);
        if (nIter == 1) {
            recordFirstScore(swarm, i);
        } else {
            recordScore(swarm, i);
        }
    }
}

// The ring: nbrSize/2 particles on each side of i, and i, wrapped once
// each way.
int ringMember(int i, int k, int nbrSize, int popSize) {
    int member = i - nbrSize / 2 + k;
    if (member < 1) {
        member += popSize;
    }
    if (member > popSize) {
        member -= popSize;
    }
    return member;
}

int ringBest(Swarm& swarm, int i) {
    int best = 0;
    for (int k = 0; k <= swarm.nbrSize; ++k) {
        const int member = ringMember(i, k, swarm.nbrSize, swarm.popSize());
        swarm.nbrRing(k) = static_cast<std::int16_t>(member);
        if (k == 0 || swarm.pBestVal(member) < swarm.pBestVal(best)) {
            best = member;
        }
    }
    return best;
}

int neighbourhoodBest(const SwarmParams& params, Swarm& swarm, int i) {
    return params.gloLoc > 0 ? ringBest(swarm, i) : swarm.gBest;
}

float clampVelocity(float v, float maxV) {
    if (v > maxV) {
        return maxV;
    }
    if (v < -maxV) {
        return -maxV;
    }
    return v;
}

void updateVelocity(Swarm& swarm, int i, int lBest, float weight, float maxV,
                    std::span<const float> draws) {
    const float* pos = swarm.posRow(i);
    const float* own = swarm.pBestRow(i);
    const float* local = swarm.pBestRow(lBest);
    float* vel = swarm.velRow(i);
    const double w = weight;
    for (int d = 0; d < swarm.dimension(); ++d) {
        const double r2 = draws[static_cast<std::size_t>(kDrawsPerCoordinate * d + 1)];
        const double r3 = draws[static_cast<std::size_t>(kDrawsPerCoordinate * d + 2)];
        const double x = pos[d];
        const double v = 2.0 * r2 * (own[d] - x) + w * vel[d] + 2.0 * r3 * (local[d] - x);
        vel[d] = clampVelocity(static_cast<float>(v), maxV);
    }
}

void move(Swarm& swarm, int i) {
    float* pos = swarm.posRow(i);
    const float* vel = swarm.velRow(i);
    for (int d = 0; d < swarm.dimension(); ++d) {
        pos[d] += vel[d];
    }
}

void moveParticles(const SwarmParams& params, Swarm& swarm, RandomSource& random, DotPlotter& plot,
                   float weight) {
    std::vector<float> draws(static_cast<std::size_t>(kDrawsPerCoordinate) *
                             static_cast<std::size_t>(swarm.dimension()));
    for (int i = 1; i <= swarm.popSize(); ++i) {
        const int lBest = neighbourhoodBest(params, swarm, i);
        swarm.lBest = static_cast<std::int16_t>(lBest);
        random.fill(draws);
        updateVelocity(swarm, i, lBest, weight, params.maxV, draws);
        plot.erase(swarm.pos(i, 1), swarm.pos(i, 2));
        move(swarm, i);
        plot.particle(swarm.pos(i, 1), swarm.pos(i, 2));
        if (params.gloLoc > 0) {
            plot.neighbourhoodBest(swarm.pos(lBest, 1), swarm.pos(lBest, 2));
        }
    }
}

}  // namespace

float scheduledWeight(const SwarmParams& params, int nIter) {
    const int remaining = params.maxIter - nIter;
    return static_cast<float>(
        remaining * (static_cast<double>(params.inertiaW) - 0.4) / params.maxIter + 0.4);
}

GenerationSummary oneg(const SwarmParams& params, Swarm& swarm, RandomSource& random,
                       DotPlotter& plot, int nIter) {
    const float weight = scheduledWeight(params, nIter);
    scoreAndTrackBests(params, swarm, nIter);
    moveParticles(params, swarm, random, plot, weight);
    const int best = swarm.gBest;
    plot.globalBest(swarm.pos(best, 1), swarm.pos(best, 2));
    const double bestValue = swarm.pBestVal(best);
    return {nIter >= params.maxIter || bestValue < params.minError, static_cast<std::int16_t>(best),
            bestValue};
}

}  // namespace corvane
