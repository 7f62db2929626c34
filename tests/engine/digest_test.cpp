#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "engine/benchmarks.h"
#include "tests/engine/each_xoshiro_step.h"
#include "tests/engine/scalar_run.h"
#include "tests/engine/swarm_digest.h"
#include "tests/support/fixed_seed_random.h"

namespace corvane {
namespace {

using testing::DigestCase;
using testing::kDigestCases;

// Digests of the runs of kDigestCases (columns) for each function of
// kBenchmarkFunctions (rows), as every build of the engine gives them on
// every CPU. A change of any result bit, dot or draw changes them; a
// deliberate change of the results prints the new values to paste here.
constexpr std::uint64_t kExpected[][std::size(kDigestCases)] = {
    // Sphere
    {0x82ee0171dfb52220ULL, 0x5b4e65994952acb4ULL, 0x1b19e14c1bf40bc2ULL, 0x0001b58cc5b8cbdcULL,
     0x361b8ab123ee5a81ULL, 0xb0bd06da62809e7eULL, 0x7dc5dc2d35e22e17ULL, 0xc0d31adfef90ea1fULL,
     0xab58499e90344e55ULL},
    // Rosenbrock
    {0x2a32eafd5f987233ULL, 0x3871b467041a94bbULL, 0x326ef953810ba742ULL, 0xab13fa66656aa20aULL,
     0x8c4eee10e57c214dULL, 0xf85d0d8775d120e1ULL, 0xe02d48453c34cd90ULL, 0xb540d58782f81b8cULL,
     0xc98b35bf97dcc40aULL},
    // Generalized Rastrigrin
    {0x2d127c93882fc7fbULL, 0x19b673fe1f5e093eULL, 0x54cada6445a8df97ULL, 0x350dc8775ff9fee8ULL,
     0xf331bf8fb8d31105ULL, 0x346d269f00bca47eULL, 0xb5def94eaba91fcbULL, 0x0c69b91612fca9f3ULL,
     0x57b390079fff4d15ULL},
    // Generalized Griewank
    {0x83363787f8b65983ULL, 0xe1c807def0e2f2cdULL, 0x27e7ed0c2c33937cULL, 0x1e338cfa6085ae62ULL,
     0x9155bd814249c1d3ULL, 0x9661f6c21cf1298fULL, 0x2ad7c3a6d51c2ec1ULL, 0xebd2eaa3a64d344fULL,
     0x9670d35d0afdd676ULL},
    // Shaffer F6
    {0x9fe4cb21218129c5ULL, 0xbe68c954f59e7243ULL, 0x69e8d3a838a5b089ULL, 0xba0e0d775a026883ULL,
     0xb8c974431276ba61ULL, 0x26052d2594022c47ULL, 0xd7f660fc31bd2da4ULL, 0xf478bc6b0f86aa27ULL,
     0x08da0b64b7a222d2ULL},
};

std::string caseName(const BenchmarkFunction& function, const DigestCase& c) {
    return std::string(function.listEntry) + " P=" + std::to_string(c.workload.popSize) +
           " D=" + std::to_string(c.workload.dimension) + " gloLoc=" + std::to_string(c.gloLoc) +
           " gens=" + std::to_string(c.generations);
}

// The runs on each SIMD step of the generator.
class EngineDigest : public testing::EachXoshiroStep {};

INSTANTIATE_TEST_SUITE_P(EachStep, EngineDigest, testing::kEachXoshiroStep,
                         testing::xoshiroStepName);

// The program's generator, read in place a block at a time, and the plain
// one-output-at-a-time sequence through the base class give the same runs,
// and those runs are the pinned ones.
TEST_P(EngineDigest, FixedSeedRunsMatchThePlainSequenceAndThePinnedDigests) {
    static_assert(std::size(kExpected) == kBenchmarkFunctions.size());
    for (std::size_t f = 0; f < kBenchmarkFunctions.size(); ++f) {
        const BenchmarkFunction& function = kBenchmarkFunctions[f];
        for (std::size_t c = 0; c < std::size(kDigestCases); ++c) {
            const DigestCase& digestCase = kDigestCases[c];
            FixedSeedRandom scatter(kScatterSeed);
            FixedSeedRandom generations(kGenerationSeed);
            onStep(scatter);
            onStep(generations);
            testing::PlainXoshiro plainScatter(kScatterSeed);
            testing::PlainXoshiro plainGenerations(kGenerationSeed);
            const std::uint64_t shipped =
                testing::runDigest(function.code, digestCase, scatter, generations);
            const std::uint64_t plain =
                testing::runDigest(function.code, digestCase, plainScatter, plainGenerations);
            EXPECT_EQ(shipped, plain) << caseName(function, digestCase);
            EXPECT_EQ(shipped, kExpected[f][c])
                << caseName(function, digestCase) << ": 0x" << std::hex << shipped;
        }
    }
}

// Split into parts on any number of threads, every run keeps its digest.
TEST_P(EngineDigest, EveryThreadCountGivesThePinnedDigests) {
    for (const int threads : testing::kDigestThreads) {
        const Parallelism parallelism{threads, 0};
        for (std::size_t f = 0; f < kBenchmarkFunctions.size(); ++f) {
            const BenchmarkFunction& function = kBenchmarkFunctions[f];
            for (std::size_t c = 0; c < std::size(kDigestCases); ++c) {
                FixedSeedRandom scatter(kScatterSeed);
                FixedSeedRandom generations(kGenerationSeed);
                onStep(scatter);
                onStep(generations);
                EXPECT_EQ(testing::runDigest(function.code, kDigestCases[c], scatter, generations,
                                             parallelism),
                          kExpected[f][c])
                    << caseName(function, kDigestCases[c]) << ", threads " << threads;
            }
        }
    }
}

// Written out one particle and one value at a time, with a fitness of its
// own on SLEEF's one-value cosine and sine, the runs are the pinned ones.
TEST(ScalarRun, GivesThePinnedDigests) {
    for (std::size_t f = 0; f < kBenchmarkFunctions.size(); ++f) {
        const BenchmarkFunction& function = kBenchmarkFunctions[f];
        for (std::size_t c = 0; c < std::size(kDigestCases); ++c) {
            const std::uint64_t digest = testing::scalarRunDigest(function.code, kDigestCases[c]);
            EXPECT_EQ(digest, kExpected[f][c])
                << caseName(function, kDigestCases[c]) << ": 0x" << std::hex << digest;
        }
    }
}

}  // namespace
}  // namespace corvane
