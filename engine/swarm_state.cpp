#include "engine/swarm_state.h"

#include <algorithm>
#include <vector>

#include "engine/benchmarks.h"
#include "engine/random_source.h"

namespace corvane {

namespace {

// Gives the storage back; clear() and assigning {} keep the capacity.
template <typename T>
void release(std::vector<T>& array) {
    std::vector<T>().swap(array);
}

}  // namespace

void Swarm::allocate(int popSize, int dimension) {
    // The old arrays go first, so their memory is free before the new swarm
    // takes its own, and an allocation that throws leaves an empty swarm,
    // not sizes that no longer match the arrays.
    popSize_ = 0;
    dimension_ = 0;
    release(pos_);
    release(vel_);
    release(pBest_);
    release(fitness_);
    release(pBestVal_);
    release(nbrRing_);

    // A negative count would wrap to a huge size; the range check refuses
    // it, but an empty swarm is the harmless answer here.
    const int particleCount = std::max(popSize, 0);
    const int coordinateCount = std::max(dimension, 0);
    const auto particles = static_cast<std::size_t>(particleCount);
    const auto cells = particles * static_cast<std::size_t>(coordinateCount);
    pos_.assign(cells, 0.0F);
    vel_.assign(cells, 0.0F);
    pBest_.assign(cells, 0.0F);
    fitness_.assign(particles, 0.0);
    pBestVal_.assign(particles, 0.0);
    nbrRing_.assign(2 * particles + 1, 0);
    popSize_ = particleCount;
    dimension_ = coordinateCount;
}

std::uint64_t swarmBytes(int popSize, int dimension) {
    const auto p = static_cast<std::uint64_t>(popSize);
    const auto cells = p * static_cast<std::uint64_t>(dimension);
    return 3 * cells * sizeof(float) + 2 * p * sizeof(double) + (2 * p + 1) * sizeof(std::int16_t);
}

namespace {

std::int16_t neighbourhoodSize(const SwarmParams& params) {
    if (params.gloLoc <= 0) {
        return params.popSize;
    }
    return static_cast<std::int16_t>(2 * (params.gloLoc / 2));
}

// The exact product of two singles, rounded once on storing.
float scaled(float r, float limit) {
    return static_cast<float>(static_cast<double>(r) * static_cast<double>(limit));
}

}  // namespace

void initialise(SwarmParams& params, Swarm& swarm, RandomSource& random) {
    params.dimension = static_cast<std::int16_t>(runDimension(params));
    swarm.allocate(params.popSize, params.dimension);
    swarm.nbrSize = neighbourhoodSize(params);
    random.seedFromClock();

    const int dimension = swarm.dimension();
    if (dimension == 0) {
        return;
    }
    std::vector<float> draws(4 * static_cast<std::size_t>(dimension));
    for (int i = 1; i <= swarm.popSize(); ++i) {
        random.fill(draws);
        float* pos = swarm.posRow(i);
        float* vel = swarm.velRow(i);
        float* pBest = swarm.pBestRow(i);
        for (int d = 0; d < dimension; ++d) {
            const float* r = &draws[4 * static_cast<std::size_t>(d)];
            pos[d] = scaled(r[0], params.maxP);
            vel[d] = scaled(r[1], params.maxV);
            if (r[2] > 0.5F) {
                pos[d] = -pos[d];
            }
            if (r[3] > 0.5F) {
                vel[d] = -vel[d];
            }
            // The personal best starts where the particle really is, sign
            // included, so it matches the fitness the first generation gives it.
            pBest[d] = pos[d];
        }
    }
}

}  // namespace corvane
