#include "output/landscape_dots.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/generation.h"
#include "engine/swarm_state.h"

namespace corvane {
namespace {

// A swarm whose personal bests are given, ties and all; particle i stands
// at (i, -i) and its personal best at (i + 0.5, 0).
Swarm swarmWithBests(const std::vector<double>& bests, int dimension, std::int16_t nbrSize) {
    Swarm swarm;
    swarm.allocate(static_cast<int>(bests.size()), dimension);
    for (int i = 1; i <= swarm.popSize(); ++i) {
        swarm.pos(i, 1) = static_cast<float>(i);
        swarm.pos(i, 2) = static_cast<float>(-i);
        for (int d = 3; d <= dimension; ++d) {
            swarm.pos(i, d) = static_cast<float>(100 * i + d);
        }
        swarm.pBest(i, 1) = static_cast<float>(i) + 0.5F;
        swarm.pBestVal(i) = bests[static_cast<std::size_t>(i - 1)];
    }
    swarm.nbrSize = nbrSize;
    swarm.gBest = 1;  // as after any generation: dotsOf reads the leader's row
    return swarm;
}

// The neighbourhood bests' dots of a swarm with these personal bests, and
// the dots of the particles the generation's own choice names.
void expectTheGenerationsChoice(const std::vector<double>& bests, std::int16_t gloLoc,
                                const std::string& name) {
    SwarmParams params;
    params.gloLoc = gloLoc;
    params.popSize = static_cast<std::int16_t>(bests.size());
    const Swarm swarm = swarmWithBests(bests, 2, neighbourhoodSize(params));
    std::set<std::pair<float, float>> expected;
    for (int i = 1; i <= swarm.popSize(); ++i) {
        const int best = neighbourhoodBestOf(params, swarm, i);
        expected.insert({swarm.pos(best, 1), swarm.pos(best, 2)});
    }
    const LandscapeDots dots = dotsOf(params, swarm);
    std::set<std::pair<float, float>> found;
    for (const PlanePoint p : dots.neighbourhoodBests) {
        found.insert({p.x, p.y});
    }
    EXPECT_EQ(found, expected) << name;
    EXPECT_EQ(found.size(), dots.neighbourhoodBests.size()) << name << ": each once";
}

TEST(LandscapeDots, NeighbourhoodBestsAreTheOnesTheGenerationFollows) {
    struct Case {
        const char* name;
        std::vector<double> bests;
        std::int16_t gloLoc;
    };
    const std::vector<Case> cases{
        {"each_its_own", {5, 3, 8, 1, 9}, 1},
        {"ring_of_three", {5, 3, 8, 1, 9, 2, 7, 6}, 2},
        {"ring_of_five_with_ties", {4, 4, 2, 2, 9, 4, 2, 7, 7, 3}, 4},
        {"ring_round_the_ends", {1, 9, 9, 9, 9, 9, 9, 0.5}, 4},
        {"ring_as_large_as_the_swarm", {6, 2, 2, 8, 1, 1}, 6},
        {"all_equal", {3, 3, 3, 3, 3, 3, 3}, 4},
        {"wide_ring_with_a_late_low", {6, 4, 5, 3, 7, 8, 9, 9, 1, 9, 9, 9}, 6},
    };
    for (const Case& c : cases) {
        expectTheGenerationsChoice(c.bests, c.gloLoc, c.name);
    }
}

// Every ring size over swarms of many sizes, the personal bests drawn from
// four values so that ties fall on every side of a ring.
TEST(LandscapeDots, EveryRingSizeOverSwarmsWithManyTies) {
    std::mt19937 draws(7);
    for (int popSize = 1; popSize <= 23; ++popSize) {
        for (int gloLoc = 1; gloLoc <= popSize; ++gloLoc) {
            std::vector<double> bests(static_cast<std::size_t>(popSize));
            for (double& best : bests) {
                best = static_cast<double>(draws() % 4);
            }
            expectTheGenerationsChoice(
                bests, static_cast<std::int16_t>(gloLoc),
                "P " + std::to_string(popSize) + ", Glo/Loc " + std::to_string(gloLoc));
        }
    }
}

TEST(LandscapeDots, ParticlesBestsAndTheLeadersHeldCoordinates) {
    SwarmParams params;
    params.gloLoc = 0;
    Swarm swarm = swarmWithBests({4, 2, 7}, 5, 3);
    swarm.gBest = 2;
    const LandscapeDots dots = dotsOf(params, swarm);
    EXPECT_EQ(dots.particles, (std::vector<PlanePoint>{{1, -1}, {2, -2}, {3, -3}}));
    EXPECT_EQ(dots.personalBests, (std::vector<PlanePoint>{{1.5F, 0}, {2.5F, 0}, {3.5F, 0}}));
    EXPECT_TRUE(dots.neighbourhoodBests.empty()) << "none in global mode, as on the plot";
    EXPECT_EQ(dots.globalBest, (PlanePoint{2, -2}));
    EXPECT_EQ(dots.held, (std::vector<float>{203, 204, 205}));
}

}  // namespace
}  // namespace corvane
