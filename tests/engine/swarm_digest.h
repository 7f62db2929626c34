#pragma once

// Digests of fixed-seed runs: every array, index, summary and dot folded
// into one number, so a change in any bit shows. The engine tests pin them
// and bench/engine_digest prints them; both take the cases from here.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "engine/benchmarks.h"
#include "engine/dot_plotter.h"
#include "engine/generation.h"
#include "engine/parallelism.h"
#include "engine/random_source.h"
#include "engine/swarm_state.h"
#include "engine/xoshiro_steps.h"
#include "tests/support/fixed_runs.h"

namespace corvane::testing {

// FNV-1a over the raw bytes.
class Digest {
public:
    template <typename T>
    void add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char byte : bytes) {
            hash_ = (hash_ ^ byte) * 0x100000001B3ULL;
        }
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325ULL;
};

// Every dot the plot is given, in order, is part of the result too: its
// kind numbered from 1, then x and y.
class DigestPlotter final : public DotPlotter {
public:
    explicit DigestPlotter(Digest& digest) : digest_(digest) {}
    void draw(std::span<const PlotDot> dots) override {
        for (const PlotDot& dot : dots) {
            digest_.add(static_cast<int>(dot.kind) + 1);
            digest_.add(dot.x);
            digest_.add(dot.y);
        }
    }

private:
    Digest& digest_;
};

inline void addSwarm(Digest& digest, const Swarm& swarm) {
    for (int i = 1; i <= swarm.popSize(); ++i) {
        digest.add(swarm.fitness(i));
        digest.add(swarm.pBestVal(i));
        for (int d = 1; d <= swarm.dimension(); ++d) {
            digest.add(swarm.pos(i, d));
            digest.add(swarm.vel(i, d));
            digest.add(swarm.pBest(i, d));
        }
    }
    for (int k = -swarm.popSize(); k <= swarm.popSize(); ++k) {
        digest.add(swarm.nbrRing(k));
    }
    digest.add(swarm.gBest);
    digest.add(swarm.lBest);
    digest.add(swarm.nbrSize);
}

// xoshiro128+ one output at a time, seeded as Xoshiro128Plus seeds itself.
// It takes its blocks through the base class, one uniform() at a time.
class PlainXoshiro final : public RandomSource {
public:
    explicit PlainXoshiro(std::uint64_t value) { seed(value); }

    void seed(std::uint64_t value) override {
        std::uint64_t state = value;
        const std::uint64_t a = splitmix(state);
        const std::uint64_t b = splitmix(state);
        s_[0] = static_cast<std::uint32_t>(a);
        s_[1] = static_cast<std::uint32_t>(a >> 32U);
        s_[2] = static_cast<std::uint32_t>(b);
        s_[3] = static_cast<std::uint32_t>(b >> 32U);
    }

    float uniform() override {
        const std::uint32_t result = s_[0] + s_[3];
        const std::uint32_t t = s_[1] << 9U;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = (s_[3] << 11U) | (s_[3] >> 21U);
        return static_cast<float>(result >> 8U) * 0x1p-24F;
    }

    // Steps the copy one output at a time.
    std::unique_ptr<RandomSource> ahead(std::uint64_t offset) const override {
        auto copy = std::make_unique<PlainXoshiro>(*this);
        copy->discard(offset);
        return copy;
    }

private:
    static std::uint64_t splitmix(std::uint64_t& state) {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31U);
    }

    std::uint32_t s_[4]{};
};

// How many draws of Xoshiro128Plus on SIMD step `step` (engine/xoshiro_steps.h)
// match the plain sequence before the first difference, at least total when
// none differs. They are taken by uniform(), fill() and take() in uneven
// blocks, so buffer ends fall everywhere.
inline long long matchingDraws(std::uint64_t seed, long long total, std::size_t step) {
    Xoshiro128Plus buffered(seed);
    useXoshiroStep(buffered, step);
    PlainXoshiro plain(seed);
    std::vector<float> scratch(1000);
    long long done = 0;
    std::size_t size = 1;
    while (done < total) {
        size = (size * 7 + 3) % 997;
        std::span<const float> out{scratch.data(), size};
        if (size % 5 == 0) {
            for (std::size_t k = 0; k < size; ++k) {
                scratch[k] = buffered.uniform();
            }
        } else if (size % 2 == 0) {
            buffered.fill({scratch.data(), size});
        } else {
            out = buffered.take({scratch.data(), size});
        }
        for (const float r : out) {
            if (r != plain.uniform()) {
                return done;
            }
            ++done;
        }
    }
    return done;
}

struct DigestCase {
    Workload workload;
    std::int16_t gloLoc;
    int generations;
};

// Sizes whose draws per particle (D times kMoveDrawsPerCoordinate a
// generation, D times kScatterDrawsPerCoordinate at initialisation) put the
// generator's buffer ends (every Xoshiro128Plus::kBuffered draws) inside a
// coordinate's draws again and again; 600 coordinates span more than one
// block of a row.
inline constexpr DigestCase kDigestCases[] = {
    {{40, 2}, 0, 300},  {{40, 2}, 2, 300},   {{40, 5}, 6, 300},
    {{40, 5}, 40, 300}, {{200, 30}, 0, 100}, {{200, 30}, 2, 100},
    {{7, 33}, 1, 300},  {{64, 3}, 4, 2000},  {{5, 600}, 2, 40},
};

// The digest of a run of function for the case: the scatter from scatter,
// the generations from generations, both seeded afresh as Run seeds.
inline std::uint64_t runDigest(FunctionCode function, const DigestCase& c, RandomSource& scatter,
                               RandomSource& generations, const Parallelism& parallelism = {}) {
    SwarmParams params = workloadParams(c.workload, c.gloLoc, function);
    params.maxIter = static_cast<std::int16_t>(c.generations);
    Swarm swarm;
    initialise(params, swarm, scatter, kScatterSeed, parallelism);
    generations.seed(kGenerationSeed);
    Digest digest;
    DigestPlotter plot(digest);
    for (int nIter = 1; nIter <= c.generations; ++nIter) {
        const GenerationSummary summary =
            oneg(params, swarm, generations, plot, nIter, parallelism);
        digest.add(summary.terminated);
        digest.add(summary.bestIndex);
        digest.add(summary.bestValue);
    }
    addSwarm(digest, swarm);
    return digest.value();
}

// The thread counts every digest is checked with besides the default
// setting, each splitting even the smallest swarm; 0 is all the hardware's.
inline constexpr int kDigestThreads[] = {1, 2, 3, 8, 0};

}  // namespace corvane::testing
