/*
 * Checks the swarm's storage and the routine that scatters particles into it. The storage tests
 * pin the layout, the zeroing on allocation, the byte count and the request for huge pages. The
 * initialisation tests feed a scripted or seeded generator to initialise and compare the resulting
 * swarm, parameters and draw counts with fixed expectations. They repeat under several thread
 * settings with the same expected values, so splitting the work into parts must not change which
 * draw reaches which coordinate.
 */
#include "engine/swarm_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/random_source.h"
#include "tests/engine/scripted_random.h"
#include "tests/engine/thread_settings.h"
#include "tests/support/swarm_params.h"

namespace corvane {
namespace {

// The window's defaults at another size, topology and function.
SwarmParams params(int popSize, int dimension, int gloLoc = 0, int funType = 0) {
    SwarmParams p = windowDefaults();
    // Each value is cut to 16 bits, so callers must stay within -32768 to 32767; a larger popSize
    // would wrap without notice.
    p.popSize = static_cast<std::int16_t>(popSize);
    p.dimension = static_cast<std::int16_t>(dimension);
    p.gloLoc = static_cast<std::int16_t>(gloLoc);
    p.funType = static_cast<std::int16_t>(funType);
    return p;
}

TEST(Swarm, ArraysAreOneBasedParticleMajorBlocks) {
    Swarm swarm;
    swarm.allocate(3, 4);
    // Indexes start at 1 and a particle's coordinates are adjacent: with 4 coordinates, particle
    // 2, coordinate 3 lies (2 - 1) * 4 + (3 - 1) = 6 elements past the start.
    EXPECT_EQ(&swarm.pos(2, 3), swarm.posRow(1) + 4 + 2);
    EXPECT_EQ(&swarm.vel(3, 1), swarm.velRow(3));
    EXPECT_EQ(&swarm.pBest(3, 4), swarm.pBestRow(1) + 11);
    // The ring runs from -popSize to popSize, so for 3 particles it has 7 entries and its ends are
    // 6 apart.
    EXPECT_EQ(&swarm.nbrRing(3), &swarm.nbrRing(-3) + 6);
    EXPECT_EQ(&swarm.pBestVal(3), &swarm.pBestVal(1) + 2);
}

TEST(Swarm, AllocateStartsEveryElementAtZero) {
    Swarm swarm;
    swarm.allocate(2, 2);
    // Leaves a nonzero value in every array, so that the second allocate fails the checks below if
    // it keeps any of them where they are read.
    swarm.pos(2, 2) = 1.0F;
    swarm.vel(1, 1) = 2.0F;
    swarm.pBest(2, 1) = 3.0F;
    swarm.fitness(2) = 4.0;
    swarm.pBestVal(1) = 5.0;
    swarm.nbrRing(-2) = 6;
    swarm.allocate(3, 2);
    for (int i = 1; i <= 3; ++i) {
        for (int d = 1; d <= 2; ++d) {
            EXPECT_EQ(swarm.pos(i, d), 0.0F);
            EXPECT_EQ(swarm.vel(i, d), 0.0F);
            EXPECT_EQ(swarm.pBest(i, d), 0.0F);
        }
        EXPECT_EQ(swarm.fitness(i), 0.0);
        EXPECT_EQ(swarm.pBestVal(i), 0.0);
    }
    for (int k = -3; k <= 3; ++k) {
        EXPECT_EQ(swarm.nbrRing(k), 0) << k;
    }
}

TEST(Swarm, BytesCoverEveryArray) {
    struct Row {
        int popSize;
        int dimension;
        std::uint64_t bytes;
    };
    // 3 P D floats, 2 P doubles, 2 P + 1 ring entries.
    const Row rows[] = {
        {1, 2, 24 + 16 + 6},
        {40, 2, 960 + 640 + 162},
        {32766, 32766, 12883329072ULL + 524256 + 131066},
    };
    for (const Row& row : rows) {
        // Ring entries take 2 bytes, so 40 x 2 gives 3 * 80 * 4 + 2 * 40 * 8 + 81 * 2 = 960 + 640
        // + 162. The largest row passes 12 GB, which a 32-bit product could not hold.
        EXPECT_EQ(swarmBytes(row.popSize, row.dimension), row.bytes)
            << row.popSize << " x " << row.dimension;
    }
}

// The VmFlags of the mapping that holds address, from /proc/self/smaps.
std::string mappingFlags(const void* address) {
    const auto wanted = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        char dash = 0;
        std::istringstream range(line);
        // Only a mapping's header line starts with two hexadecimal numbers joined by a dash. The
        // attribute lines after it fail this parse and so belong to the last header seen. The
        // upper bound is exclusive.
        if (range >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= wanted && wanted < to;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    // An address in no listed mapping, or an smaps file that cannot be opened, gives an empty
    // string, which the caller's search for a flag then reports as a failure.
    return {};
}

TEST(Swarm, LargeArraysAskForHugePages) {
    if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) {
        GTEST_SKIP() << "this kernel has no transparent huge pages";
    }
    // 8 MB a coordinate array: each holds whole 2 MiB pages inside it.
    Swarm swarm;
    swarm.allocateUnwritten(1000, 2000);
    // Row 500 of 1000 lies about 4 MB into its array. Huge page advice works on whole pages, so
    // the ends of an array may fall in a mapping without the flag, while the middle should not.
    for (const float* middle : {swarm.posRow(500), swarm.velRow(500), swarm.pBestRow(500)}) {
        EXPECT_NE(mappingFlags(middle).find(" hg"), std::string::npos) << mappingFlags(middle);
    }
}

// Every initialisation test runs in each of the thread settings.
class Initialise : public ::testing::TestWithParam<Parallelism> {};

// Test names within a suite must be unique, so the naming function has to tell apart the two
// settings that both use one thread: they become Serial and Parts1.
INSTANTIATE_TEST_SUITE_P(Threads, Initialise, testing::kThreadSettings, testing::threadSettingName);

TEST_P(Initialise, TakesFourDrawsPerCoordinateInOrder) {
    // Per coordinate: position, speed, position sign, speed sign. A sign draw
    // of exactly 0.5 keeps the sign; the next float up flips it.
    constexpr float kAboveHalf = 0x1.000002p-1F;
    // The expected values imply limits of 100 for position and 10 for speed. For particle 1,
    // coordinate 1, 0.25 becomes 25 and 0.5 becomes 5; the third draw lies just above half and
    // turns the position to -25, while the fourth, 0.25, leaves the speed positive.
    testing::ScriptedRandom random({
        0.25F, 0.5F, kAboveHalf, 0.25F,  // particle 1, coordinate 1
        0.5F, 0.125F, 0.5F, 0.875F,      // particle 1, coordinate 2
        0.75F, 0.75F, 0.5F, 0.5F,        // particle 2, coordinate 1
        0.0F, 0.375F, 0.1F, kAboveHalf,  // particle 2, coordinate 2
    });
    SwarmParams p = params(2, 2);
    Swarm swarm;
    initialise(p, swarm, random, 0, GetParam());

    // 2 particles * 2 coordinates * 4 draws. One draw more or less would shift every later value.
    EXPECT_EQ(random.draws, 16U);
    EXPECT_EQ(random.seeds, 1);
    // The single seeding must come before the first draw, or part of the swarm would be taken from
    // the wrong sequence.
    EXPECT_EQ(random.drawsAtLastSeed, 0U);

    const float pos[2][2] = {{-25.0F, 50.0F}, {75.0F, 0.0F}};
    const float vel[2][2] = {{5.0F, -1.25F}, {7.5F, -3.75F}};
    for (int i = 1; i <= 2; ++i) {
        for (int d = 1; d <= 2; ++d) {
            EXPECT_EQ(swarm.pos(i, d), pos[i - 1][d - 1])
                << "particle " << i << ", coordinate " << d;
            EXPECT_EQ(swarm.vel(i, d), vel[i - 1][d - 1])
                << "particle " << i << ", coordinate " << d;
            // The personal best is the signed position, where the fitness is taken.
            EXPECT_EQ(swarm.pBest(i, d), swarm.pos(i, d))
                << "particle " << i << ", coordinate " << d;
        }
    }
}

// The draws of a seeded generator, with particle 1 taking the largest draw
// below 1 for every value: nothing lands beyond the limits.
TEST_P(Initialise, ScattersWithinTheLimitsOnBothSides) {
    constexpr int kParticles = 50;
    constexpr int kCoordinates = 10;
    std::vector<float> script(kScatterDrawsPerCoordinate * kParticles * kCoordinates);
    Xoshiro128Plus(2024).fill(script);
    // Covers all draws of particle 1, the sign draws included, so its values come out negative and
    // as close to the limits as a draw can bring them.
    std::fill_n(script.begin(), kScatterDrawsPerCoordinate * kCoordinates, 0x1.fffffep-1F);
    testing::ScriptedRandom random(script);
    SwarmParams p = params(kParticles, kCoordinates);
    // Neither 3.7 nor 0.3 is exact in binary, so the scaling has to round, and it must not round
    // past the limit.
    p.maxP = 3.7F;
    p.maxV = 0.3F;
    Swarm swarm;
    initialise(p, swarm, random, 0, GetParam());

    // Particle 1 supplies 10 forced negatives and the other 490 signs are even chances, so about
    // 255 are expected with a standard deviation near 11. The bounds of 150 and 350 are more than
    // eight deviations away.
    int negativePositions = 0;
    int negativeSpeeds = 0;
    for (int i = 1; i <= kParticles; ++i) {
        for (int d = 1; d <= kCoordinates; ++d) {
            ASSERT_LE(std::abs(swarm.pos(i, d)), p.maxP)
                << "particle " << i << ", coordinate " << d;
            ASSERT_LE(std::abs(swarm.vel(i, d)), p.maxV)
                << "particle " << i << ", coordinate " << d;
            ASSERT_EQ(swarm.pBest(i, d), swarm.pos(i, d));
            negativePositions += swarm.pos(i, d) < 0.0F ? 1 : 0;
            negativeSpeeds += swarm.vel(i, d) < 0.0F ? 1 : 0;
        }
        EXPECT_EQ(swarm.fitness(i), 0.0);
        EXPECT_EQ(swarm.pBestVal(i), 0.0);
    }
    for (int d = 1; d <= kCoordinates; ++d) {
        EXPECT_LT(swarm.pos(1, d), -3.6F) << "coordinate " << d;
        EXPECT_LT(swarm.vel(1, d), -0.29F) << "coordinate " << d;
    }
    // 500 sign draws each: far from all or none.
    EXPECT_GT(negativePositions, 150);
    EXPECT_LT(negativePositions, 350);
    EXPECT_GT(negativeSpeeds, 150);
    EXPECT_LT(negativeSpeeds, 350);
}

TEST_P(Initialise, TwoRunsStartFromDifferentPositions) {
    Xoshiro128Plus random;
    SwarmParams p = params(40, 2);
    Swarm first;
    Swarm second;
    // Both runs share one generator and pass different fourth arguments, 1 and 2. A single
    // differing first coordinate among the 40 particles is enough.
    initialise(p, first, random, 1, GetParam());
    initialise(p, second, random, 2, GetParam());
    bool differs = false;
    for (int i = 1; i <= 40; ++i) {
        differs = differs || first.pos(i, 1) != second.pos(i, 1);
    }
    EXPECT_TRUE(differs);
}

TEST_P(Initialise, NeighbourhoodSizeFromGloLoc) {
    struct Row {
        int gloLoc;
        int nbrSize;
    };
    // Zero or a negative gloLoc gives the whole swarm. A positive one is rounded down to an even
    // number, so that both sides of the ring get equally many neighbours: 7 gives 6, and 1 gives
    // 0.
    const Row rows[] = {{0, 40}, {-1, 40}, {-3, 40}, {1, 0},  {2, 2},
                        {3, 2},  {4, 4},   {7, 6},   {40, 40}};
    for (const Row& row : rows) {
        testing::ScriptedRandom random(testing::repeated({0.5F}, std::size_t{4} * 40U * 2U));
        SwarmParams p = params(40, 2, row.gloLoc);
        Swarm swarm;
        initialise(p, swarm, random, 0, GetParam());
        EXPECT_EQ(swarm.nbrSize, row.nbrSize) << "gloLoc " << row.gloLoc;
    }
}

// The two-dimensional function overrides the entered dimension in the
// parameters themselves, so the results file reports 2; no other code does.
TEST_P(Initialise, SchafferForcesTwoCoordinates) {
    struct Row {
        int funType;
        int entered;
        int dimension;
    };
    const Row rows[] = {{6, 5, 2}, {6, 1, 2}, {6, 2, 2}, {0, 5, 5}, {3, 3, 3}};
    for (const Row& row : rows) {
        // Counted from the expected dimension, not the entered one: code 6 with 5 entered must
        // take 2 * 4 * 3 = 24 draws, not 60, so the override has to happen before the scatter.
        const auto draws = static_cast<std::size_t>(row.dimension) * 4U * 3U;
        testing::ScriptedRandom random(testing::repeated({0.5F}, draws));
        SwarmParams p = params(3, row.entered, 0, row.funType);
        Swarm swarm;
        initialise(p, swarm, random, 0, GetParam());
        EXPECT_EQ(p.dimension, row.dimension) << "code " << row.funType << ", " << row.entered;
        EXPECT_EQ(swarm.dimension(), row.dimension)
            << "code " << row.funType << ", " << row.entered;
        EXPECT_EQ(random.draws, draws) << "code " << row.funType << ", " << row.entered;
    }
}

TEST_P(Initialise, KeepsBestIndexesAndClearsScores) {
    // Enough for both runs: 2 * 4 particles * 4 draws * 2 coordinates = 64.
    testing::ScriptedRandom random(testing::repeated({0.5F}, std::size_t{2} * 4U * 4U * 2U));
    SwarmParams p = params(4, 2);
    Swarm swarm;
    initialise(p, swarm, random, 0, GetParam());
    // Set between the two runs, so the second has something to keep and something to clear. The
    // size stays the same, so the scores must be cleared even when the arrays need not grow.
    swarm.gBest = 3;
    swarm.lBest = 2;
    swarm.fitness(1) = 7.0;
    swarm.pBestVal(4) = 8.0;
    initialise(p, swarm, random, 0, GetParam());
    EXPECT_EQ(swarm.gBest, 3);
    EXPECT_EQ(swarm.lBest, 2);
    EXPECT_EQ(swarm.fitness(1), 0.0);
    EXPECT_EQ(swarm.pBestVal(4), 0.0);
}

}  // namespace
}  // namespace corvane
