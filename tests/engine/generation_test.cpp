#include "engine/generation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/benchmarks.h"
#include "engine/dot_plotter.h"
#include "engine/draw_block.h"
#include "engine/random_source.h"
#include "engine/swarm_state.h"
#include "tests/engine/recording_plotter.h"
#include "tests/engine/scripted_random.h"
#include "tests/engine/thread_settings.h"
#include "tests/support/swarm_params.h"

namespace corvane {
namespace {

using testing::Dot;
using testing::RecordingPlotter;
using testing::ScriptedRandom;

// The window's defaults at another size, topology and generation limit.
SwarmParams params(int popSize, int gloLoc, int maxIter = 5) {
    SwarmParams p = windowDefaults();
    p.popSize = static_cast<std::int16_t>(popSize);
    p.maxIter = static_cast<std::int16_t>(maxIter);
    p.gloLoc = static_cast<std::int16_t>(gloLoc);
    return p;
}

struct Particle {
    float pos[2];
    float vel[2];
    float pBest[2];
    double pBestVal;
};

// A two-coordinate swarm in a given state, as initialise would leave it.
Swarm swarmOf(const SwarmParams& p, const std::vector<Particle>& particles) {
    Swarm swarm;
    swarm.allocate(static_cast<int>(particles.size()), 2);
    swarm.nbrSize = static_cast<std::int16_t>(p.gloLoc <= 0 ? p.popSize : 2 * (p.gloLoc / 2));
    for (int i = 1; i <= swarm.popSize(); ++i) {
        const Particle& particle = particles[static_cast<std::size_t>(i - 1)];
        for (int d = 1; d <= 2; ++d) {
            swarm.pos(i, d) = particle.pos[d - 1];
            swarm.vel(i, d) = particle.vel[d - 1];
            swarm.pBest(i, d) = particle.pBest[d - 1];
        }
        swarm.pBestVal(i) = particle.pBestVal;
    }
    return swarm;
}

// Exactly the draws of one generation of a two-coordinate swarm, the
// pattern repeated.
ScriptedRandom oneGeneration(std::initializer_list<float> pattern, int popSize) {
    return ScriptedRandom(testing::repeated(
        pattern, static_cast<std::size_t>(popSize) * kMoveDrawsPerCoordinate * 2U));
}

void expectRow(const float* actual, float x, float y, const char* what, int i) {
    EXPECT_FLOAT_EQ(actual[0], x) << what << " of particle " << i;
    EXPECT_FLOAT_EQ(actual[1], y) << what << " of particle " << i;
}

// Every generation test runs in each of the thread settings.
class Oneg : public ::testing::TestWithParam<Parallelism> {};

INSTANTIATE_TEST_SUITE_P(Threads, Oneg, testing::kThreadSettings, testing::threadSettingName);

TEST(ScheduledWeight, FallsLinearlyFromEnteredWeightTo04) {
    struct Row {
        int maxIter;
        int nIter;
        float inertiaW;
        float expected;
    };
    const Row rows[] = {
        {10, 0, 0.9F, 0.9F}, {10, 1, 0.9F, 0.85F}, {10, 5, 0.9F, 0.65F}, {10, 10, 0.9F, 0.4F},
        {1, 1, 0.9F, 0.4F},  {4, 2, 1.2F, 0.8F},   {10, 5, 0.2F, 0.3F},  // below 0.4 the weight
                                                                         // rises towards it
    };
    for (const Row& row : rows) {
        SwarmParams p = params(1, 0, row.maxIter);
        p.inertiaW = row.inertiaW;
        EXPECT_NEAR(scheduledWeight(p, row.nIter), row.expected, 1e-6)
            << "maxIter " << row.maxIter << ", generation " << row.nIter << ", inertiaW "
            << row.inertiaW;
    }
}

// Generation 1, global: sphere scores 25, 2 and 4, so particle 2 leads and
// every neighbourhood term pulls towards its position (1, 1). Each
// coordinate draws r1 = 0.9 (unused), r2 = 0.5, r3 = 0.25; the weight is
// (5 - 1)(0.9 - 0.4)/5 + 0.4 = 0.8.
TEST_P(Oneg, GlobalTopologyHandComputed) {
    const SwarmParams p = params(3, 0);
    Swarm swarm = swarmOf(p, {
                                 {{3, 4}, {1, -1}, {3, 4}, 0},
                                 {{1, 1}, {0.5F, 0}, {1, 1}, 0},
                                 {{2, 0}, {-1, 2}, {2, 0}, 0},
                             });
    ScriptedRandom random = oneGeneration({0.9F, 0.5F, 0.25F}, 3);
    RecordingPlotter plot;

    const GenerationSummary summary = oneg(p, swarm, random, plot, 1, GetParam());

    // Particle 1: 0 + 0.8 * 1 + 0.5 * (1 - 3) = -0.2 and 0 - 0.8 + 0.5 * (1 - 4) = -2.3.
    expectRow(swarm.velRow(1), -0.2F, -2.3F, "velocity", 1);
    expectRow(swarm.posRow(1), 2.8F, 1.7F, "position", 1);
    expectRow(swarm.velRow(2), 0.4F, 0.0F, "velocity", 2);
    expectRow(swarm.posRow(2), 1.4F, 1.0F, "position", 2);
    expectRow(swarm.velRow(3), -1.3F, 2.1F, "velocity", 3);
    expectRow(swarm.posRow(3), 0.7F, 2.1F, "position", 3);

    EXPECT_FALSE(summary.terminated);
    EXPECT_EQ(summary.bestIndex, 2);
    EXPECT_EQ(summary.bestValue, 2.0);
    EXPECT_EQ(swarm.lBest, 2);
    EXPECT_EQ(random.draws, 3U * 3U * 2U);
    EXPECT_EQ(random.seeds, 0);
}

// Generation 2, ring of 2 around each particle; nobody improves on its
// preset best, so the ring bests come from pBestVal 0.5, 0.1, 0.3, 0.2.
// Weight (5 - 2)(0.9 - 0.4)/5 + 0.4 = 0.7.
TEST_P(Oneg, LocalTopologyHandComputed) {
    const SwarmParams p = params(4, 2);
    Swarm swarm = swarmOf(p, {
                                 {{2, -1}, {1, 1}, {0, 0}, 0.5},
                                 {{3, 3}, {0, 0}, {1, 1}, 0.1},
                                 {{4, 4}, {0, 0}, {4, 4}, 0.3},
                                 {{5, 5}, {0, 0}, {5, 5}, 0.2},
                             });
    swarm.gBest = 2;
    ScriptedRandom random = oneGeneration({0.9F, 0.5F, 0.25F}, 4);
    RecordingPlotter plot;

    const GenerationSummary summary = oneg(p, swarm, random, plot, 2, GetParam());

    // Particle 1's ring is 4, 1, 2 and its best is 2, at pBest (1, 1):
    // 2 * 0.5 * (0 - 2) + 0.7 * 1 + 0.5 * (1 - 2) = -1.8
    // 2 * 0.5 * (0 + 1) + 0.7 * 1 + 0.5 * (1 + 1) = 2.7
    expectRow(swarm.velRow(1), -1.8F, 2.7F, "velocity", 1);
    expectRow(swarm.posRow(1), 0.2F, 1.7F, "position", 1);
    // Particle 2 leads its own ring: 2 * 0.5 * (1 - 3) + 0 + 0.5 * (1 - 3) = -3.
    expectRow(swarm.velRow(2), -3.0F, -3.0F, "velocity", 2);
    expectRow(swarm.posRow(2), 0.0F, 0.0F, "position", 2);

    // The neighbourhood best is drawn where that particle is at the time:
    // particle 2 not yet moved for particle 1, already moved for particle 3.
    ASSERT_EQ(plot.dots.size(), 4U * 3U + 1U);
    EXPECT_EQ(plot.dots[2], (Dot{DotKind::neighbourhoodBest, 3, 3}));
    EXPECT_EQ(plot.dots[5], (Dot{DotKind::neighbourhoodBest, 0, 0}));
    EXPECT_EQ(plot.dots[8], (Dot{DotKind::neighbourhoodBest, 0, 0}));
    EXPECT_EQ(plot.dots[11], (Dot{DotKind::neighbourhoodBest, 5, 5}));  // 4 leads 3, 4, 1
    EXPECT_EQ(plot.dots[12], (Dot{DotKind::globalBest, 0, 0}));

    // The ring left behind is the last particle's.
    EXPECT_EQ(swarm.nbrRing(0), 3);
    EXPECT_EQ(swarm.nbrRing(1), 4);
    EXPECT_EQ(swarm.nbrRing(2), 1);
    EXPECT_EQ(swarm.lBest, 4);
    EXPECT_EQ(summary.bestIndex, 2);
    EXPECT_EQ(summary.bestValue, 0.1);
}

// Three draws per coordinate, in coordinate order, however long the row
// (here two blocks and part of a third): coordinate d of a particle at rest
// at the origin, with its best at 1 in every coordinate, takes r2 = d/1024
// and r3 = d/4096 and moves by 2 r2 + 2 r3 = 5d/2048, exactly.
TEST_P(Oneg, EachCoordinateTakesItsOwnThreeDraws) {
    constexpr int kCoordinates = 2 * static_cast<int>(kBlockCoordinates) + 88;
    SwarmParams p = params(1, 0);
    p.dimension = kCoordinates;
    Swarm swarm;
    swarm.allocate(1, kCoordinates);
    std::vector<float> script;
    for (int d = 1; d <= kCoordinates; ++d) {
        swarm.pBest(1, d) = 1.0F;
        script.insert(script.end(),
                      {0.9F, static_cast<float>(d) / 1024.0F, static_cast<float>(d) / 4096.0F});
    }
    swarm.pBestVal(1) = -1.0;  // out of reach, so generation 2 keeps the bests
    swarm.gBest = 1;
    ScriptedRandom random(script);
    RecordingPlotter plot;
    oneg(p, swarm, random, plot, 2, GetParam());

    EXPECT_EQ(random.remaining(), 0U);
    for (int d = 1; d <= kCoordinates; ++d) {
        const float expected = static_cast<float>(5 * d) / 2048.0F;
        ASSERT_EQ(swarm.vel(1, d), expected) << "coordinate " << d;
        ASSERT_EQ(swarm.pos(1, d), expected) << "coordinate " << d;
    }
}

// Particle 2 scores 5 against particle 1's 25 and leads, so particle 1's
// neighbourhood-best dot shows particle 2 before its move and the global
// best dot after it.
TEST_P(Oneg, DrawsEraseParticleAndBestsInOrder) {
    struct Row {
        const char* what;
        int gloLoc;
        bool neighbourhoodDots;
    };
    const Row rows[] = {
        {"global", 0, false}, {"local", 2, true}, {"negative as global", -1, false}};
    for (const Row& row : rows) {
        const SwarmParams p = params(2, row.gloLoc);
        Swarm swarm = swarmOf(p, {
                                     {{3, 4}, {-1, 0}, {3, 4}, 0},
                                     {{1, 2}, {1, 1}, {1, 2}, 0},
                                 });
        // No pull: each particle drifts by w * vel.
        ScriptedRandom random = oneGeneration({0.0F}, 2);
        RecordingPlotter plot;
        oneg(p, swarm, random, plot, 1, GetParam());

        const float w = scheduledWeight(p, 1);
        std::vector<Dot> expected{{DotKind::erase, 3, 4}, {DotKind::particle, 3 - w, 4}};
        if (row.neighbourhoodDots) {
            expected.push_back({DotKind::neighbourhoodBest, 1, 2});
        }
        expected.push_back({DotKind::erase, 1, 2});
        expected.push_back({DotKind::particle, 1 + w, 2 + w});
        if (row.neighbourhoodDots) {
            expected.push_back({DotKind::neighbourhoodBest, 1 + w, 2 + w});
        }
        expected.push_back({DotKind::globalBest, 1 + w, 2 + w});
        EXPECT_EQ(plot.dots, expected) << row.what;
        EXPECT_EQ(swarm.lBest, 2) << row.what;
    }
}

TEST(NeighbourhoodBest, RingWrapsAroundBothEnds) {
    struct Row {
        int gloLoc;
        int i;
        std::vector<int> ring;
    };
    const Row rows[] = {
        {2, 1, {40, 1, 2}},
        {2, 40, {39, 40, 1}},
        {2, 20, {19, 20, 21}},
        {7, 2, {39, 40, 1, 2, 3, 4, 5}},
        {1, 40, {40}},
        {40, 1, {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 1,
                 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
    };
    for (const Row& row : rows) {
        const SwarmParams p = params(40, row.gloLoc);
        Swarm swarm;
        swarm.allocate(40, 2);
        swarm.nbrSize = static_cast<std::int16_t>(2 * (row.gloLoc / 2));
        // Equal bests: the first of the ring wins.
        EXPECT_EQ(neighbourhoodBestOf(p, swarm, row.i), row.ring.front())
            << "gloLoc " << row.gloLoc << ", particle " << row.i;
        recordRing(swarm, row.i);
        for (std::size_t k = 0; k < row.ring.size(); ++k) {
            EXPECT_EQ(swarm.nbrRing(static_cast<int>(k)), row.ring[k])
                << "gloLoc " << row.gloLoc << ", particle " << row.i << ", entry " << k;
        }
    }
}

TEST(NeighbourhoodBest, StrictlyLowestOnTheRingWins) {
    const SwarmParams p = params(40, 4);
    Swarm swarm;
    swarm.allocate(40, 2);
    swarm.nbrSize = 4;
    for (int i = 1; i <= 40; ++i) {
        swarm.pBestVal(i) = 10.0;
    }
    swarm.pBestVal(2) = 1.0;
    swarm.pBestVal(39) = 1.0;  // ring of 1 is 39, 40, 1, 2, 3: 39 comes first
    swarm.pBestVal(5) = 0.5;   // outside particle 1's ring
    EXPECT_EQ(neighbourhoodBestOf(p, swarm, 1), 39);
    EXPECT_EQ(neighbourhoodBestOf(p, swarm, 3), 5);
    swarm.gBest = 17;
    EXPECT_EQ(neighbourhoodBestOf(params(40, 0), swarm, 1), 17);
}

// The velocity of every coordinate pulls towards that coordinate of the
// particle's own neighbourhood best, whether the row is short, long, or
// longer than a block and so split across blocks shared with its
// neighbours. From rest at the origin with r2 = 0 and r3 = 1/2 a
// particle moves exactly onto its neighbourhood best's personal best.
TEST_P(Oneg, PullsEachCoordinateTowardsItsOwnNeighbourhoodBest) {
    for (const int dimension : {3, 20, static_cast<int>(kBlockCoordinates) + 44}) {
        const int popSize = 2 * static_cast<int>(kBlockCoordinates) / dimension + 3;
        SwarmParams p = params(popSize, 2);
        p.dimension = static_cast<std::int16_t>(dimension);
        Swarm swarm;
        swarm.allocate(popSize, dimension);
        swarm.nbrSize = 2;
        for (int i = 1; i <= popSize; ++i) {
            // Out of reach of any score; a ring's lowest lies before, at or
            // after its particle.
            swarm.pBestVal(i) = -1.0 - (7 * i) % 5;
            for (int d = 1; d <= dimension; ++d) {
                swarm.pBest(i, d) = static_cast<float>((i * 37 + d) % 512) / 64.0F;
            }
        }
        swarm.gBest = 1;
        const auto draws = static_cast<std::size_t>(popSize * dimension) * 3U;
        ScriptedRandom random(testing::repeated({0.9F, 0.0F, 0.5F}, draws));
        RecordingPlotter plot;
        oneg(p, swarm, random, plot, 2, GetParam());

        EXPECT_EQ(random.remaining(), 0U);
        for (int i = 1; i <= popSize; ++i) {
            const int lBest = neighbourhoodBestOf(p, swarm, i);
            for (int d = 1; d <= dimension; ++d) {
                ASSERT_EQ(swarm.pos(i, d), swarm.pBest(lBest, d))
                    << "dimension " << dimension << ", particle " << i << " (best " << lBest
                    << "), coordinate " << d;
            }
        }
    }
}

// More particles than one batch of dots holds, so the step hands over
// full batches (the neighbourhood-best dot of a batch's last particle is
// its last dot) and a partial one, and in local mode a particle's
// neighbourhood best often lies in another batch. Every dot must arrive,
// in order: the bests where they stand when their neighbour moves.
TEST_P(Oneg, DrawsEveryDotOfASwarmOfSeveralBatches) {
    constexpr int kParticles = 2 * static_cast<int>(kBatchParticles) + 88;
    for (const int gloLoc : {0, 2}) {
        const SwarmParams p = params(kParticles, gloLoc);
        std::vector<Particle> particles;
        for (int i = 1; i <= kParticles; ++i) {
            const float x = static_cast<float>(i) / 64.0F;
            // Out of reach of any score, so generation 2 keeps these bests;
            // a ring's lowest lies before, at or after its particle.
            const double best = -1.0 - (7 * i) % 5;
            particles.push_back({{x, -x}, {1, -1}, {x, -x}, best});
        }
        Swarm swarm = swarmOf(p, particles);
        swarm.gBest = 5;
        // No pull: each particle moves by w * vel = (w, -w).
        ScriptedRandom random = oneGeneration({0.0F}, kParticles);
        RecordingPlotter plot;
        oneg(p, swarm, random, plot, 2, GetParam());

        const float w = scheduledWeight(p, 2);
        const auto before = [&](int i) {
            const Particle& particle = particles[static_cast<std::size_t>(i - 1)];
            return std::pair{particle.pos[0], particle.pos[1]};
        };
        const auto after = [&](int i) {
            const auto [x, y] = before(i);
            return std::pair{x + w, y - w};
        };
        std::vector<Dot> expected;
        for (int i = 1; i <= kParticles; ++i) {
            expected.push_back({DotKind::erase, before(i).first, before(i).second});
            expected.push_back({DotKind::particle, after(i).first, after(i).second});
            if (gloLoc > 0) {
                const int lBest = neighbourhoodBestOf(p, swarm, i);
                const auto [x, y] = lBest > i ? before(lBest) : after(lBest);
                expected.push_back({DotKind::neighbourhoodBest, x, y});
            }
        }
        expected.push_back({DotKind::globalBest, after(5).first, after(5).second});
        ASSERT_EQ(plot.dots.size(), expected.size()) << "gloLoc " << gloLoc;
        EXPECT_EQ(plot.dots, expected) << "gloLoc " << gloLoc;
        if (gloLoc > 0) {
            EXPECT_NE(std::find(plot.batchSizes.begin(), plot.batchSizes.end(), kBatchDots),
                      plot.batchSizes.end())
                << "no batch was full";
        }
    }
}

TEST_P(Oneg, GloLocOneMakesEachParticleItsOwnBest) {
    const SwarmParams p = params(3, 1);
    Swarm swarm = swarmOf(p, {
                                 {{1, 1}, {1, 0}, {1, 1}, 0},
                                 {{0, 0}, {0, 1}, {0, 0}, 0},
                                 {{2, 2}, {1, 1}, {2, 2}, 0},
                             });
    ScriptedRandom random = oneGeneration({0.3F, 0.6F, 0.9F}, 3);
    RecordingPlotter plot;
    oneg(p, swarm, random, plot, 1, GetParam());
    ASSERT_EQ(plot.dots.size(), 3U * 3U + 1U);
    for (int i = 0; i < 3; ++i) {
        const Dot& moved = plot.dots[3 * static_cast<std::size_t>(i) + 1];
        const Dot& best = plot.dots[3 * static_cast<std::size_t>(i) + 2];
        EXPECT_EQ(best.kind, DotKind::neighbourhoodBest);
        EXPECT_EQ(best.x, moved.x) << "particle " << i + 1;
        EXPECT_EQ(best.y, moved.y) << "particle " << i + 1;
    }
    EXPECT_EQ(swarm.lBest, 3);
}

// The lowest first score leads after generation 1, the earliest of equals.
TEST_P(Oneg, FirstGenerationBestIsLowestFitness) {
    const SwarmParams p = params(5, 0);
    Swarm swarm = swarmOf(p, {
                                 {{2, 1}, {0, 0}, {2, 1}, 0},
                                 {{1, 1}, {0, 0}, {1, 1}, 0},
                                 {{1, 1}, {0, 0}, {1, 1}, 0},
                                 {{1, 0}, {0, 0}, {1, 0}, 0},
                                 {{0, 1}, {0, 0}, {0, 1}, 0},
                             });
    swarm.gBest = 5;  // left from an earlier run
    ScriptedRandom random = oneGeneration({0.5F}, 5);
    RecordingPlotter plot;
    const GenerationSummary summary = oneg(p, swarm, random, plot, 1, GetParam());
    EXPECT_EQ(summary.bestIndex, 4);
    EXPECT_EQ(summary.bestValue, 1.0);
    const double firstScores[] = {5, 2, 2, 1, 1};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(swarm.pBestVal(i), firstScores[i - 1]) << "particle " << i;
    }
}

// Sphere scores x^2 for particles at (x, 0), NaN at NaN. The lead goes to
// the earliest of equals however the particles are split into parts, a NaN
// score never takes it, and a first particle scoring NaN keeps it, as one
// particle after another would decide.
TEST_P(Oneg, LeaderIsTheEarliestOfEqualsInAnySplit) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        const char* what;
        int nIter;
        std::vector<float> x;
        std::vector<double> bestsBefore;
        int holder;
        int leader;
    };
    const Row rows[] = {
        {"first generation", 1, {2, kNaN, 1, kNaN, 1, -1, 1.5F}, {0, 0, 0, 0, 0, 0, 0}, 7, 3},
        {"first scores NaN", 1, {kNaN, 1, 0.5F, 0.5F, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0}, 4, 1},
        // A NaN at the start of a part (of two, then of three) still loses.
        {"NaN opens a half", 1, {2, 2, 2, kNaN, 0.5F, 2, 2}, {0, 0, 0, 0, 0, 0, 0}, 1, 5},
        {"NaN opens a third", 1, {2, 2, kNaN, 0.5F, 2, 2, 2}, {0, 0, 0, 0, 0, 0, 0}, 1, 4},
        // 3 and 5 both improve to 0.25: 3 beats 5's old best and 5 only ties.
        {"holder improves", 2, {3, 3, 0.5F, 3, 0.5F, 3, 3}, {9, 9, 9, 9, 4, 9, 9}, 5, 3},
        {"ties among improvers", 2, {3, 3, 3, 0.5F, 3, -0.5F, 3}, {1, 9, 9, 9, 9, 9, 9}, 1, 4},
        {"no improver beats the holder", 2, {3, 1, 3, 3, 3, 3, 1}, {0.5, 9, 9, 9, 9, 9, 9}, 1, 1},
    };
    for (const Row& row : rows) {
        SwarmParams p = params(static_cast<int>(row.x.size()), 0);
        std::vector<Particle> particles;
        for (std::size_t k = 0; k < row.x.size(); ++k) {
            particles.push_back({{row.x[k], 0}, {0, 0}, {row.x[k], 0}, row.bestsBefore[k]});
        }
        Swarm swarm = swarmOf(p, particles);
        swarm.gBest = static_cast<std::int16_t>(row.holder);
        ScriptedRandom random = oneGeneration({0.5F}, swarm.popSize());
        RecordingPlotter plot;
        const GenerationSummary summary = oneg(p, swarm, random, plot, row.nIter, GetParam());
        EXPECT_EQ(summary.bestIndex, row.leader) << row.what;
    }
}

// From generation 2 only a particle that strictly improves on its own best
// can lead, and only by beating the leader's best.
TEST_P(Oneg, LaterGenerationsOnlyImproversTakeTheLead) {
    const SwarmParams p = params(5, 0);
    Swarm swarm = swarmOf(p, {
                                 {{2, 0}, {0, 0}, {9, 9}, 1.0},        // scores 4: keeps (9, 9)
                                 {{0.5F, 0.5F}, {0, 0}, {9, 9}, 9.0},  // scores 0.5: leads
                                 {{1, 1}, {0, 0}, {9, 9}, 5.0},  // scores 2: improves, no lead
                                 {{3, 0}, {0, 0}, {9, 9}, 0.1},  // scores 9: lower best, no lead
                                 {{0, 2}, {0, 0}, {9, 9}, 4.0},  // scores 4: a tie keeps (9, 9)
                             });
    swarm.gBest = 1;
    ScriptedRandom random = oneGeneration({0.5F}, 5);
    RecordingPlotter plot;
    const GenerationSummary summary = oneg(p, swarm, random, plot, 2, GetParam());

    EXPECT_EQ(summary.bestIndex, 2);
    EXPECT_EQ(summary.bestValue, 0.5);
    const double bests[] = {1.0, 0.5, 2.0, 0.1, 4.0};
    const float bestPositions[][2] = {{9, 9}, {0.5F, 0.5F}, {1, 1}, {9, 9}, {9, 9}};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(swarm.pBestVal(i), bests[i - 1]) << "particle " << i;
        EXPECT_EQ(swarm.pBest(i, 1), bestPositions[i - 1][0]) << "particle " << i;
        EXPECT_EQ(swarm.pBest(i, 2), bestPositions[i - 1][1]) << "particle " << i;
    }
}

TEST(UpdateVelocity, ClampsStrictlyBeyondMaxV) {
    const std::vector<float> before{12.0F, -12.0F, 10.0F, -10.0F, 9.5F, -10.000001F};
    const std::vector<float> after{10.0F, -10.0F, 10.0F, -10.0F, 9.5F, -10.0F};
    std::vector<float> vel = before;
    const std::vector<float> zero(vel.size(), 0.0F);
    const std::vector<float> draws(kMoveDrawsPerCoordinate * vel.size(), 0.5F);
    updateVelocity(vel, zero, zero, zero, draws, 1.0F, 10.0F);
    EXPECT_EQ(vel, after);
}

// Each term with its own draw: r2 scales the pull to the particle's own
// best, r3 the pull to the neighbourhood's, w the old velocity.
TEST(UpdateVelocity, WeighsEachPullByItsOwnDraw) {
    struct Row {
        float vel, pos, pBest, nbrBest, r2, r3, w, expected;
    };
    const Row rows[] = {
        // 2 * 0.25 * (3 - 1) + 0.5 * 1 + 2 * 0.75 * (-1 - 1) = 1 + 0.5 - 3
        {1, 1, 3, -1, 0.25F, 0.75F, 0.5F, -1.5F},
        // 2 * 0.125 * (0 - 2) + 0.25 * (-2) + 2 * 0.5 * (6 - 2) = -0.5 - 0.5 + 4
        {-2, 2, 0, 6, 0.125F, 0.5F, 0.25F, 3.0F},
        // Only the inertia term: 0.75 * 4
        {4, 5, 5, 5, 0.9F, 0.1F, 0.75F, 3.0F},
    };
    for (const Row& row : rows) {
        std::vector<float> vel{row.vel};
        const std::vector<float> pos{row.pos};
        const std::vector<float> pBest{row.pBest};
        const std::vector<float> nbrBest{row.nbrBest};
        const std::vector<float> draws{0.99F, row.r2, row.r3};
        updateVelocity(vel, pos, pBest, nbrBest, draws, row.w, 10.0F);
        EXPECT_EQ(vel[0], row.expected) << "r2 " << row.r2 << ", r3 " << row.r3 << ", w " << row.w;
    }
}

// The move uses the limited velocity. With w = 0.5 and the particle at its
// own best, 24 halves to 12 and is cut to 10; -20 halves to exactly -10 and
// stays.
TEST_P(Oneg, MovesByTheLimitedVelocity) {
    SwarmParams p = params(1, 0, 3);
    p.inertiaW = 0.7F;
    ASSERT_EQ(scheduledWeight(p, 2), 0.5F);
    Swarm swarm = swarmOf(p, {{{0, 0}, {24, -20}, {0, 0}, 0.0}});
    swarm.gBest = 1;
    ScriptedRandom random = oneGeneration({0.9F, 0.5F, 0.25F}, 1);
    RecordingPlotter plot;
    oneg(p, swarm, random, plot, 2, GetParam());
    EXPECT_EQ(swarm.vel(1, 1), 10.0F);
    EXPECT_EQ(swarm.vel(1, 2), -10.0F);
    EXPECT_EQ(swarm.pos(1, 1), 10.0F);
    EXPECT_EQ(swarm.pos(1, 2), -10.0F);
}

TEST_P(Oneg, TerminatesAtMaxIterOrStrictlyBelowMinError) {
    struct Row {
        int maxIter;
        int nIter;
        double best;  // preset personal best; generation 1 scores 25 instead
        double minError;
        bool terminated;
    };
    const Row rows[] = {
        {1, 1, 25.0, 0.00001, true},     {2, 1, 25.0, 0.00001, false},
        {2, 1, 25.0, 25.0, false},       {2, 1, 25.0, std::nextafter(25.0, 26.0), true},
        {5, 4, 1.0, 0.00001, false},     {5, 5, 1.0, 0.00001, true},
        {5, 2, 0.00001, 0.00001, false}, {5, 2, std::nextafter(0.00001, 0.0), 0.00001, true},
    };
    for (const Row& row : rows) {
        SwarmParams p = params(1, 0, row.maxIter);
        p.minError = row.minError;
        Swarm swarm = swarmOf(p, {{{3, 4}, {0, 0}, {3, 4}, row.best}});
        swarm.gBest = 1;
        ScriptedRandom random = oneGeneration({0.5F}, 1);
        RecordingPlotter plot;
        const GenerationSummary summary = oneg(p, swarm, random, plot, row.nIter, GetParam());
        EXPECT_EQ(summary.terminated, row.terminated)
            << "maxIter " << row.maxIter << ", generation " << row.nIter << ", best " << row.best
            << ", minError " << row.minError;
        EXPECT_EQ(summary.bestValue, row.best);
    }
}

std::vector<GenerationSummary> run(SwarmParams p, Swarm& swarm, RandomSource& random,
                                   std::uint64_t seed, int generations,
                                   const Parallelism& parallelism) {
    RecordingPlotter plot;
    initialise(p, swarm, random, seed);
    std::vector<GenerationSummary> summaries;
    for (int nIter = 1; nIter <= generations; ++nIter) {
        summaries.push_back(oneg(p, swarm, random, plot, nIter, parallelism));
        if (summaries.back().terminated) {
            break;
        }
    }
    return summaries;
}

// Everything the next generation reads, so two equal states go on equally.
void expectSameState(const Swarm& a, const Swarm& b) {
    ASSERT_EQ(a.popSize(), b.popSize());
    ASSERT_EQ(a.dimension(), b.dimension());
    EXPECT_EQ(a.gBest, b.gBest);
    EXPECT_EQ(a.lBest, b.lBest);
    for (int i = 1; i <= a.popSize(); ++i) {
        EXPECT_EQ(a.fitness(i), b.fitness(i)) << "particle " << i;
        EXPECT_EQ(a.pBestVal(i), b.pBestVal(i)) << "particle " << i;
        for (int d = 1; d <= a.dimension(); ++d) {
            EXPECT_EQ(a.pos(i, d), b.pos(i, d)) << "particle " << i << ", coordinate " << d;
            EXPECT_EQ(a.vel(i, d), b.vel(i, d)) << "particle " << i << ", coordinate " << d;
            EXPECT_EQ(a.pBest(i, d), b.pBest(i, d)) << "particle " << i << ", coordinate " << d;
        }
    }
}

TEST_P(Oneg, SameSeedGivesSameGenerations) {
    SwarmParams p = params(20, 2, 50);
    p.dimension = 5;
    p.funType = static_cast<std::int16_t>(FunctionCode::rastrigin);
    Xoshiro128Plus first;
    Xoshiro128Plus second;
    Xoshiro128Plus other;
    Swarm a;
    Swarm b;
    Swarm c;
    const auto summariesA = run(p, a, first, 2024, 50, GetParam());
    const auto summariesB = run(p, b, second, 2024, 50, GetParam());
    run(p, c, other, 2025, 50, GetParam());
    ASSERT_EQ(summariesA.size(), summariesB.size());
    for (std::size_t g = 0; g < summariesA.size(); ++g) {
        EXPECT_EQ(summariesA[g].bestIndex, summariesB[g].bestIndex) << "generation " << g + 1;
        EXPECT_EQ(summariesA[g].bestValue, summariesB[g].bestValue) << "generation " << g + 1;
    }
    expectSameState(a, b);
    // Another seed takes another path, so the equality above is not vacuous.
    EXPECT_NE(a.pos(1, 1), c.pos(1, 1));
}

// With default parameters, both topologies bring the sphere below the error
// threshold well before the generation limit.
TEST_P(Oneg, SphereRunReachesMinError) {
    for (int gloLoc : {0, 2}) {
        SwarmParams p = params(40, gloLoc, 2000);
        Xoshiro128Plus random;
        Swarm swarm;
        const auto summaries = run(p, swarm, random, 7, 2000, GetParam());
        ASSERT_FALSE(summaries.empty());
        EXPECT_LT(summaries.back().bestValue, p.minError) << "gloLoc " << gloLoc;
        EXPECT_LT(summaries.size(), 2000U) << "gloLoc " << gloLoc;
    }
}

}  // namespace
}  // namespace corvane
