#include "engine/swarm_state.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/benchmarks.h"
#include "engine/draw_block.h"
#include "engine/parallelism.h"
#include "engine/random_source.h"

namespace corvane {

namespace {

// Gives the storage back; clear() and assigning {} keep the capacity.
template <typename Array>
void release(Array& array) {
    Array().swap(array);
}

// A large swarm is written first by many threads at once, and the kernel's
// faults on its fresh 4 KiB pages then dominate; huge pages need 512 times
// fewer. Only the 2 MiB-aligned inside of a block can take them.
void preferHugePages(std::span<float> block) {
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20U;
    const auto begin = reinterpret_cast<std::uintptr_t>(block.data());
    const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (begin + block.size_bytes()) & ~(kHuge - 1);
    if (last > first) {
        auto* bytes = static_cast<char*>(static_cast<void*>(block.data()));
        // Only advice: where the kernel declines, the pages stay small.
        (void)::madvise(bytes + (first - begin), last - first, MADV_HUGEPAGE);
    }
}

}  // namespace

void Swarm::allocate(int popSize, int dimension) { allocateArrays(popSize, dimension, true); }

void Swarm::allocateUnwritten(int popSize, int dimension) {
    allocateArrays(popSize, dimension, false);
}

void Swarm::allocateArrays(int popSize, int dimension, bool zeroCoordinates) {
    // The old arrays go first, so their memory is free before the new swarm
    // takes its own, and an allocation that throws leaves an empty swarm,
    // not sizes that no longer match the arrays.
    popSize_ = 0;
    dimension_ = 0;
    pos_.reset();
    vel_.reset();
    pBest_.reset();
    release(fitness_);
    release(pBestVal_);
    release(nbrRing_);

    // A negative count would wrap to a huge size; the range check refuses
    // it, but an empty swarm is the harmless answer here.
    const int particleCount = std::max(popSize, 0);
    const int coordinateCount = std::max(dimension, 0);
    const auto particles = static_cast<std::size_t>(particleCount);
    const auto cells = particles * static_cast<std::size_t>(coordinateCount);
    for (Coordinates* array : {&pos_, &vel_, &pBest_}) {
        if (zeroCoordinates) {
            *array = std::make_unique<float[]>(cells);
        } else {
            *array = std::make_unique_for_overwrite<float[]>(cells);
            preferHugePages({array->get(), cells});
        }
    }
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

std::int16_t neighbourhoodSize(const SwarmParams& params) {
    if (params.gloLoc <= 0) {
        return params.popSize;
    }
    return static_cast<std::int16_t>(2 * (params.gloLoc / 2));
}

namespace {

// The exact product of two singles, rounded once on storing.
float scaled(float r, float limit) {
    return static_cast<float>(static_cast<double>(r) * static_cast<double>(limit));
}

// The scatter of particles range.first..range.last, with the draws of
// random, which stands at the first draw of range.first.
void scatterRange(const SwarmParams& params, Swarm& swarm, RandomSource& random,
                  ParticleRange range) {
    float scratch[kScatterDrawsPerCoordinate * kBlockCoordinates];
    const auto dimension = static_cast<std::size_t>(swarm.dimension());
    for (int i = range.first; i <= range.last; ++i) {
        float* pos = swarm.posRow(i);
        float* vel = swarm.velRow(i);
        float* pBest = swarm.pBestRow(i);
        for (std::size_t first = 0; first < dimension; first += kBlockCoordinates) {
            const std::size_t count = std::min(kBlockCoordinates, dimension - first);
            const std::span<const float> draws =
                random.take({scratch, kScatterDrawsPerCoordinate * count});
            for (std::size_t k = 0; k < count; ++k) {
                const float* r = &draws[kScatterDrawsPerCoordinate * k];
                const std::size_t d = first + k;
                const float position = scaled(r[0], params.maxP);
                const float speed = scaled(r[1], params.maxV);
                pos[d] = r[2] > 0.5F ? -position : position;
                vel[d] = r[3] > 0.5F ? -speed : speed;
                // The personal best starts where the particle really is, sign
                // included, so it matches the fitness the first generation gives it.
                pBest[d] = pos[d];
            }
        }
    }
}

}  // namespace

void initialise(SwarmParams& params, Swarm& swarm, RandomSource& random, std::uint64_t seed,
                const Parallelism& parallelism) {
    params.dimension = static_cast<std::int16_t>(runDimension(params));
    swarm.allocateUnwritten(params.popSize, params.dimension);
    swarm.nbrSize = neighbourhoodSize(params);
    random.seed(seed);

    const int popSize = swarm.popSize();
    const int dimension = swarm.dimension();
    const int parts = partsFor(parallelism, popSize, std::int64_t{popSize} * dimension);
    if (parts == 0) {
        scatterRange(params, swarm, random, {1, popSize});
        return;
    }
    const auto drawsPerParticle =
        kScatterDrawsPerCoordinate * static_cast<std::uint64_t>(dimension);
    forEachPart(parallelism, parts, [&](int part) {
        const ParticleRange range = partOf(popSize, parts, part);
        const std::unique_ptr<RandomSource> source =
            random.ahead(drawsPerParticle * static_cast<std::uint64_t>(range.first - 1));
        forEachSlice(parallelism, range, dimension,
                     [&](ParticleRange slice) { scatterRange(params, swarm, *source, slice); });
    });
    random.discard(drawsPerParticle * static_cast<std::uint64_t>(popSize));
}

}  // namespace corvane
