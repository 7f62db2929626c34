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
// and everything the phase calls in this file is built into it (flatten).
// Clang cannot combine the two attributes; its build keeps the baseline code.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define CORVANE_VECTOR_CLONES __attribute__((target_clones("avx2", "default"), flatten))
#else
#define CORVANE_VECTOR_CLONES
#endif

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

void splitBits(const std::uint32_t* bits, std::size_t count, BlockDraws& out, std::size_t first) {
    double* r2 = out.r2 + first;
    double* r3 = out.r3 + first;
    for (std::size_t d = 0; d < count; ++d) {
        r2[d] = Xoshiro128Plus::drawAsDouble(bits[3 * d + 1]);
        r3[d] = Xoshiro128Plus::drawAsDouble(bits[3 * d + 2]);
    }
}

// The program's own generator is read in place, which skips the conversion
// of r1 and a copy of the draws; any other source goes through fill(). Both
// give the same values in the same order.
class BlockDrawSource {
public:
    explicit BlockDrawSource(RandomSource& random)
        : random_(random), xoshiro_(dynamic_cast<Xoshiro128Plus*>(&random)) {}

    void take(std::size_t count, BlockDraws& out) {
        if (xoshiro_ != nullptr) {
            takeInPlace(count, out);
        } else {
            float draws[3 * kBlockCoordinates];
            random_.fill({draws, 3 * count});
            splitDraws(draws, count, out);
        }
    }

private:
    void takeInPlace(std::size_t count, BlockDraws& out) {
        std::size_t done = 0;
        while (done < count) {
            const std::span<const std::uint32_t> pending = xoshiro_->pendingBits();
            const std::size_t whole = std::min(count - done, pending.size() / 3);
            if (whole == 0) {
                // The generator's buffer ends inside this coordinate's three.
                std::uint32_t three[3];
                for (std::uint32_t& bits : three) {
                    bits = xoshiro_->pendingBits().front();
                    xoshiro_->skipBits(1);
                }
                splitBits(three, 1, out, done);
                ++done;
                continue;
            }
            splitBits(pending.data(), whole, out, done);
            xoshiro_->skipBits(3 * whole);
            done += whole;
        }
    }

    RandomSource& random_;
    Xoshiro128Plus* xoshiro_;
};

// The equation of updateVelocity for one coordinate, with its limit.
float updatedVelocity(float vel, float here, float pBest, float nbrBest, double r2, double r3,
                      double weight, float maxV) {
    const double x = here;
    const double updated = 2.0 * r2 * (static_cast<double>(pBest) - x) +
                           weight * static_cast<double>(vel) +
                           2.0 * r3 * (static_cast<double>(nbrBest) - x);
    const auto limited = static_cast<float>(updated);
    return limited > maxV ? maxV : (limited < -maxV ? -maxV : limited);
}

void updateBlock(float* vel, const float* pos, const float* pBest, const float* nbrBest,
                 const BlockDraws& draws, std::size_t count, double weight, float maxV) {
    for (std::size_t d = 0; d < count; ++d) {
        vel[d] = updatedVelocity(vel[d], pos[d], pBest[d], nbrBest[d], draws.r2[d], draws.r3[d],
                                 weight, maxV);
    }
}

// The same, and the move with the limited velocity while it is still in a
// register: each coordinate's move needs only its own new velocity.
void updateAndMoveBlock(float* vel, float* pos, const float* pBest, const float* nbrBest,
                        const BlockDraws& draws, std::size_t count, double weight, float maxV) {
    for (std::size_t d = 0; d < count; ++d) {
        const float v = updatedVelocity(vel[d], pos[d], pBest[d], nbrBest[d], draws.r2[d],
                                        draws.r3[d], weight, maxV);
        vel[d] = v;
        pos[d] += v;
    }
}

void moveParticle(const SwarmParams& params, Swarm& swarm, BlockDrawSource& source,
                  DotPlotter& plot, float w, int i) {
    const int lBest = neighbourhoodBestOf(params, swarm, i);
    swarm.lBest = static_cast<std::int16_t>(lBest);

    const Dot before = dotOf(swarm, i);
    const auto dimension = static_cast<std::size_t>(swarm.dimension());
    float* vel = swarm.velRow(i);
    float* pos = swarm.posRow(i);
    const float* pBest = swarm.pBestRow(i);
    const float* nbrBest = swarm.pBestRow(lBest);
    BlockDraws draws;
    for (std::size_t first = 0; first < dimension; first += kBlockCoordinates) {
        const std::size_t count = std::min(kBlockCoordinates, dimension - first);
        source.take(count, draws);
        updateAndMoveBlock(vel + first, pos + first, pBest + first, nbrBest + first, draws, count,
                           w, params.maxV);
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
    BlockDrawSource source(random);
    for (int i = 1; i <= swarm.popSize(); ++i) {
        moveParticle(params, swarm, source, plot, w, i);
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

CORVANE_VECTOR_CLONES void updateVelocity(std::span<float> vel, std::span<const float> pos,
                                          std::span<const float> pBest,
                                          std::span<const float> nbrBest,
                                          std::span<const float> draws, float w, float maxV) {
    BlockDraws split;
    for (std::size_t first = 0; first < vel.size(); first += kBlockCoordinates) {
        const std::size_t count = std::min(kBlockCoordinates, vel.size() - first);
        splitDraws(draws.data() + 3 * first, count, split);
        updateBlock(vel.data() + first, pos.data() + first, pBest.data() + first,
                    nbrBest.data() + first, split, count, w, maxV);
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

    moveSwarm(params, swarm, random, plot, w);

    const Dot best = dotOf(swarm, swarm.gBest);
    plot.globalBest(best.x, best.y);

    const double bestValue = swarm.pBestVal(swarm.gBest);
    return {nIter >= params.maxIter || bestValue < params.minError, swarm.gBest, bestValue};
}

}  // namespace corvane
