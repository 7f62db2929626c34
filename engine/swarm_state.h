#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/benchmarks.h"
#include "engine/parallelism.h"

namespace corvane {

class RandomSource;

// The run parameters, as read from the entry fields by Set Para.
struct SwarmParams {
    std::int16_t popSize = 0;
    std::int16_t dimension = 0;
    float inertiaW = 0.0F;
    float maxV = 0.0F;
    std::int16_t maxIter = 0;
    float maxP = 0.0F;
    double minError = 0.0;
    std::int16_t gloLoc = 0;  // 0 means the whole swarm is one neighbourhood
    std::string outFile;
    std::int16_t funType = static_cast<std::int16_t>(FunctionCode::none);

    bool operator==(const SwarmParams&) const = default;
};

// The swarm's arrays and indexes. Particle and coordinate numbers start at
// 1, as in the window and the results file; each P x D array is one
// contiguous particle-major block so a generation streams through memory.
class Swarm {
public:
    // Discards the arrays and allocates them afresh, every element zero.
    void allocate(int popSize, int dimension);
    // The same, but pos, vel and pBest are left unwritten, for a caller that
    // writes every element of them before anything reads one.
    void allocateUnwritten(int popSize, int dimension);

    int popSize() const { return popSize_; }
    int dimension() const { return dimension_; }

    float& pos(int i, int d) { return pos_[at(i, d)]; }
    float pos(int i, int d) const { return pos_[at(i, d)]; }
    float& vel(int i, int d) { return vel_[at(i, d)]; }
    float vel(int i, int d) const { return vel_[at(i, d)]; }
    float& pBest(int i, int d) { return pBest_[at(i, d)]; }
    float pBest(int i, int d) const { return pBest_[at(i, d)]; }

    // The D coordinates of particle i, for loops that run over a whole row.
    float* posRow(int i) { return &pos_[at(i, 1)]; }
    const float* posRow(int i) const { return &pos_[at(i, 1)]; }
    float* velRow(int i) { return &vel_[at(i, 1)]; }
    const float* velRow(int i) const { return &vel_[at(i, 1)]; }
    float* pBestRow(int i) { return &pBest_[at(i, 1)]; }
    const float* pBestRow(int i) const { return &pBest_[at(i, 1)]; }

    double& fitness(int i) { return fitness_[static_cast<std::size_t>(i - 1)]; }
    double fitness(int i) const { return fitness_[static_cast<std::size_t>(i - 1)]; }
    double& pBestVal(int i) { return pBestVal_[static_cast<std::size_t>(i - 1)]; }
    double pBestVal(int i) const { return pBestVal_[static_cast<std::size_t>(i - 1)]; }

    // Ring indexes run from -P to P.
    std::int16_t& nbrRing(int k) { return nbrRing_[ringSlot(k)]; }
    std::int16_t nbrRing(int k) const { return nbrRing_[ringSlot(k)]; }

    std::int16_t nbrSize = 0;
    std::int16_t gBest = 0;
    std::int16_t lBest = 0;

private:
    // Arrays rather than vectors, so that allocateUnwritten can leave them
    // unwritten (std::make_unique_for_overwrite).
    using Coordinates = std::unique_ptr<float[]>;

    void allocateArrays(int popSize, int dimension, bool zeroCoordinates);

    // Ring index k is kept at k + P, from 0 to 2P.
    std::size_t ringSlot(int k) const {
        const int slot = k + popSize_;
        return static_cast<std::size_t>(slot);
    }
    std::size_t at(int i, int d) const {
        return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(dimension_) +
               static_cast<std::size_t>(d - 1);
    }

    int popSize_ = 0;
    int dimension_ = 0;
    Coordinates pos_;
    Coordinates vel_;
    Coordinates pBest_;
    std::vector<double> fitness_;
    std::vector<double> pBestVal_;
    std::vector<std::int16_t> nbrRing_;
};

// Bytes that allocate(popSize, dimension) needs for all of the arrays.
std::uint64_t swarmBytes(int popSize, int dimension);

// The draws initialise takes for each coordinate of every particle, in
// particle and coordinate order: position, speed, and the sign of each.
inline constexpr std::size_t kScatterDrawsPerCoordinate = 4;

// The ring's size: the whole swarm for Glo/Loc 0 (or below), else Glo/Loc
// rounded down to even.
std::int16_t neighbourhoodSize(const SwarmParams& params);

// What Run does to the swarm: the dimension override of the two-dimensional
// function, fresh arrays, the neighbourhood size, and a random scatter from
// random seeded with seed. A large swarm is scattered on every thread, with
// the same result, and checks parallelism's giveUp between slices of
// particles.
void initialise(SwarmParams& params, Swarm& swarm, RandomSource& random, std::uint64_t seed,
                const Parallelism& parallelism = {});

}  // namespace corvane
