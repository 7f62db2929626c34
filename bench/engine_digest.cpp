// Prints a digest of every array and index after a fixed-seed run, for each
// function and topology. Speed work on the engine must leave every line
// unchanged: run it before and after and compare the output.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "bench/bench_swarm.h"

namespace corvane::bench {
namespace {

// FNV-1a over the raw bytes, so any change in any bit shows.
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

// Every dot the plot is given, in order, is part of the result too.
class DigestPlotter final : public DotPlotter {
public:
    explicit DigestPlotter(Digest& digest) : digest_(digest) {}
    void erase(float x, float y) override { add(1, x, y); }
    void particle(float x, float y) override { add(2, x, y); }
    void neighbourhoodBest(float x, float y) override { add(3, x, y); }
    void globalBest(float x, float y) override { add(4, x, y); }

private:
    void add(int kind, float x, float y) {
        digest_.add(kind);
        digest_.add(x);
        digest_.add(y);
    }
    Digest& digest_;
};

void addSwarm(Digest& digest, const Swarm& swarm) {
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

struct Case {
    Workload workload;
    std::int16_t gloLoc;
    int generations;
};

// xoshiro128+ one step at a time, seeded as the class seeds it, to hold the
// buffered generator to the plain sequence over many refills.
class PlainXoshiro {
public:
    explicit PlainXoshiro(std::uint64_t seed) {
        const std::uint64_t a = splitmix(seed);
        const std::uint64_t b = splitmix(seed);
        s_[0] = static_cast<std::uint32_t>(a);
        s_[1] = static_cast<std::uint32_t>(a >> 32U);
        s_[2] = static_cast<std::uint32_t>(b);
        s_[3] = static_cast<std::uint32_t>(b >> 32U);
    }

    float uniform() {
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

private:
    static std::uint64_t splitmix(std::uint64_t& state) {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31U);
    }

    std::uint32_t s_[4]{};
};

// Draws taken in uneven fills and single draws, so buffer boundaries fall
// everywhere; returns how many matched before the first difference, at least
// total when none differed.
long long matchingDraws(std::uint64_t seed, long long total) {
    Xoshiro128Plus buffered(seed);
    PlainXoshiro plain(seed);
    std::vector<float> block(1000);
    long long done = 0;
    std::size_t size = 1;
    while (done < total) {
        size = (size * 7 + 3) % 997;
        const std::span<float> out{block.data(), size};
        if (size % 5 == 0) {
            for (float& r : out) {
                r = buffered.uniform();
            }
        } else {
            buffered.fill(out);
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

constexpr Case kCases[] = {
    {{40, 2}, 0, 300},   {{40, 2}, 2, 300},   {{40, 5}, 6, 300}, {{40, 5}, 40, 300},
    {{200, 30}, 0, 100}, {{200, 30}, 2, 100}, {{7, 33}, 1, 300}, {{64, 3}, 4, 2000},
};

}  // namespace
}  // namespace corvane::bench

int main() {
    using namespace corvane;
    using namespace corvane::bench;
    constexpr long long kDraws = 3000000;
    for (const std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{1}, kSeed}) {
        const long long matched = matchingDraws(seed, kDraws);
        std::printf("Xoshiro128Plus seed %-10llu %s after %lld draws\n",
                    static_cast<unsigned long long>(seed),
                    matched >= kDraws ? "matches the plain sequence" : "DIFFERS", matched);
    }
    for (const BenchmarkFunction& function : kBenchmarkFunctions) {
        for (const Case& c : kCases) {
            SwarmParams params = benchParams(c.workload, c.gloLoc, function.code);
            params.maxIter = static_cast<std::int16_t>(c.generations);
            BenchRun run(params);
            Digest digest;
            DigestPlotter plot(digest);
            for (int nIter = 1; nIter <= c.generations; ++nIter) {
                const GenerationSummary summary =
                    oneg(run.params, run.swarm, run.random, plot, nIter);
                digest.add(summary.terminated);
                digest.add(summary.bestIndex);
                digest.add(summary.bestValue);
            }
            addSwarm(digest, run.swarm);
            std::printf("%-24s P=%-4d D=%-3d gloLoc=%-3d gens=%-5d %016llx\n",
                        std::string(function.listEntry).c_str(), c.workload.popSize,
                        c.workload.dimension, c.gloLoc, c.generations,
                        static_cast<unsigned long long>(digest.value()));
        }
    }
    return 0;
}
