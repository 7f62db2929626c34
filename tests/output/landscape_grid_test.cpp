/*
 * Checks the grid of function values behind the landscape picture against the engine's own
 * evaluators. engineValues turns each grid point of a request into a particle and has the function
 * score the swarm, while computeLandscape fills a grid from the same request; the two lists are
 * then compared index by index. Other tests hold the result to be the same on any tried number of
 * threads, compare the grid's finite range with a separate pass of finiteRange, and cover the
 * points' positions and giving up.
 */
#include "output/landscape_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "engine/benchmarks.h"
#include "engine/swarm_state.h"

namespace corvane {
namespace {

// Every grid point of the request as a particle of a swarm, coordinates 3..D
// held, scored by the function's own evaluator.
std::vector<double> engineValues(const LandscapeRequest& request, int dimension) {
    // Particles count from 1 and follow the grid row by row, so particle k + 1 matches index k of
    // the grid's values.
    Swarm swarm;
    swarm.allocate(request.columns * request.rows, dimension);
    int i = 1;
    for (int r = 0; r < request.rows; ++r) {
        for (int c = 0; c < request.columns; ++c, ++i) {
            swarm.pos(i, 1) = gridX(request, c);
            swarm.pos(i, 2) = gridY(request, r);
            for (int d = 3; d <= dimension; ++d) {
                // held begins with coordinate 3, so that one is at index 0.
                swarm.pos(i, d) = request.held[static_cast<std::size_t>(d - 3)];
            }
        }
    }
    findFunction(static_cast<std::int16_t>(request.function))
        ->evaluator(swarm, {1, swarm.popSize()});
    std::vector<double> values;
    for (int k = 1; k <= swarm.popSize(); ++k) {
        values.push_back(swarm.fitness(k));
    }
    return values;
}

// Coordinates 3..D of a leader: near the minimum's, or scattered wide.
std::vector<float> heldAt(int dimension, float spread) {
    // The sine scatters the coordinates between -spread and spread, the same on each call;
    // dimension 2 leaves the list empty.
    std::vector<float> held;
    for (int d = 3; d <= dimension; ++d) {
        held.push_back(spread * static_cast<float>(std::sin(1.7 * d + 0.3)));
    }
    return held;
}

struct Slice {
    const char* name;
    // Gives way to the function's own where that has a fixed dimension.
    int dimension;
    PlaneView view;
    float spread;  // of the held coordinates
};

// Each function over the whole range a run starts in and close round its
// minimum, where the values are smallest and rounding tells most.
constexpr Slice kSlices[] = {
    {"two_dimensions_wide", 2, {-100.0, 100.0, -60.0, 60.0}, 0.0F},
    {"two_dimensions_near_the_minimum", 2, {-0.9, 1.3, -0.4, 1.1}, 0.0F},
    {"thirty_dimensions_wide", 30, {-100.0, 100.0, -60.0, 60.0}, 80.0F},
    {"thirty_dimensions_near_the_minimum", 30, {-0.3, 0.2, -0.25, 0.35}, 0.05F},
};

TEST(LandscapeGrid, EveryPointIsTheFunctionsOwnValue) {
    for (const BenchmarkFunction& function : kBenchmarkFunctions) {
        for (const Slice& slice : kSlices) {
            const int dimension =
                function.fixedDimension != 0 ? function.fixedDimension : slice.dimension;
            LandscapeRequest request{function.code, slice.view, 41, 29,
                                     heldAt(dimension, slice.spread)};
            LandscapeGrid grid;
            ASSERT_TRUE(computeLandscape(request, grid, Parallelism{.threads = 1}));
            const std::vector<double> expected = engineValues(request, dimension);
            ASSERT_EQ(grid.values.size(), expected.size());
            double worst = 0.0;
            for (std::size_t k = 0; k < expected.size(); ++k) {
                const double error = std::abs(grid.values[k] - expected[k]) / std::abs(expected[k]);
                // A relative error means nothing where the expected value is 0, so there the
                // grid's own value is taken as the error.
                worst = std::max(worst, expected[k] == 0.0 ? grid.values[k] : error);
            }
            EXPECT_LE(worst, 1e-12) << function.name << ", " << slice.name;
            // With nothing held the values are the evaluator's very bits.
            if (dimension == 2) {
                EXPECT_EQ(grid.values, expected) << function.name << ", " << slice.name;
            }
        }
    }
}

TEST(LandscapeGrid, TheSameValuesOnAnyNumberOfThreads) {
    for (const BenchmarkFunction& function : kBenchmarkFunctions) {
        // Neither 97 nor 61 divides by 7, so seven threads cannot get equal shares of whole rows
        // or columns.
        const LandscapeRequest request{
            function.code, {-7.0, 5.0, -3.0, 4.0}, 97, 61, heldAt(12, 3.0F)};
        LandscapeGrid alone;
        LandscapeGrid shared;
        ASSERT_TRUE(computeLandscape(request, alone, Parallelism{.threads = 1}));
        ASSERT_TRUE(computeLandscape(request, shared, Parallelism{.threads = 7}));
        EXPECT_EQ(alone.values, shared.values) << function.name;
    }
}

TEST(LandscapeGrid, FiniteRangeLeavesOutNotANumberAndInfinities) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<double> values;
        double low;
        double high;
    };
    // Long enough for the lanes, with a tail beyond them.
    constexpr int kRamp = 37;
    std::vector<double> ramp;
    ramp.reserve(kRamp);
    for (int k = 0; k < kRamp; ++k) {
        // Falls from 3.0 to 3.0 - 0.25 * 36 = -6.0. Multiples of 0.25 are exact in binary, so the
        // ranges can be compared for equality.
        ramp.push_back(3.0 - 0.25 * k);
    }
    std::vector<double> wall = ramp;
    // Only inner values are replaced; the ramp's ends, which are its extremes, stay, so the range
    // must too.
    wall[20] = kInf;
    wall[9] = -kInf;
    wall[30] = kNaN;
    std::vector<double> tail = ramp;
    tail.back() = -40.0;
    // With nothing finite to count, low is plus infinity and high minus infinity: an empty span,
    // recognisable by low lying above high.
    const Case cases[] = {
        {"ramp", ramp, 3.0 - 0.25 * 36, 3.0},
        {"infinities_and_not_a_number", wall, 3.0 - 0.25 * 36, 3.0},
        {"least_in_the_tail", tail, -40.0, 3.0},
        {"all_not_a_number", {kNaN, kNaN, kNaN}, kInf, -kInf},
        {"none", {}, kInf, -kInf},
    };
    for (const Case& c : cases) {
        const ValueSpan range = finiteRange(c.values);
        EXPECT_EQ(range.low, c.low) << c.name;
        EXPECT_EQ(range.high, c.high) << c.name;
    }
    // Of zeros the first counts, though a later one lies in an earlier lane.
    std::vector<double> zeros(19, 1.0);
    // 0.0 and -0.0 compare equal, so only the sign bit tells which of them was kept. Both orders
    // are tried.
    zeros[6] = -0.0;
    zeros[13] = 0.0;
    EXPECT_TRUE(std::signbit(finiteRange(zeros).low));
    zeros[6] = 0.0;
    zeros[13] = -0.0;
    EXPECT_FALSE(std::signbit(finiteRange(zeros).low));
}

TEST(LandscapeGrid, ItsRangeIsThatOfAllItsValues) {
    for (const BenchmarkFunction& function : kBenchmarkFunctions) {
        const LandscapeRequest request{
            function.code, {-7.0, 5.0, -3.0, 4.0}, 97, 61, heldAt(12, 3.0F)};
        for (const int threads : {1, 4}) {
            LandscapeGrid grid;
            ASSERT_TRUE(computeLandscape(request, grid, Parallelism{.threads = threads}));
            // The range computeLandscape stored must match a separate pass over the finished
            // values, whether one thread or four did the work.
            const ValueSpan whole = finiteRange(grid.values);
            EXPECT_EQ(grid.finite.low, whole.low) << function.name << ", " << threads;
            EXPECT_EQ(grid.finite.high, whole.high) << function.name << ", " << threads;
            // min_element does not leave out minus infinity as finiteRange does, so this holds
            // only while no value here is one.
            EXPECT_EQ(grid.finite.low, *std::min_element(grid.values.begin(), grid.values.end()))
                << function.name;
        }
    }
}

TEST(LandscapeGrid, PointsAreTheCellsCentresDownwards) {
    // Four columns over -2 to 2 are each 1 wide, so the first centre is -2 + 0.5 = -1.5; two rows
    // over -1 to 1 have theirs at -0.5 and 0.5.
    const LandscapeRequest request{FunctionCode::sphere, {-2.0, 2.0, -1.0, 1.0}, 4, 2, {}};
    EXPECT_EQ(gridX(request, 0), -1.5F);
    EXPECT_EQ(gridX(request, 3), 1.5F);
    // x2 grows downwards, as on the plot: the top row is the least.
    EXPECT_EQ(gridY(request, 0), -0.5F);
    EXPECT_EQ(gridY(request, 1), 0.5F);
}

TEST(LandscapeGrid, GivesUpWhenAsked) {
    // Set before the calls, so the outcome does not hang on timing. It is passed by address and
    // has to outlive both calls.
    const std::atomic<bool> giveUp = true;
    LandscapeGrid grid;
    const LandscapeRequest request{FunctionCode::rastrigin, {}, 64, 64, heldAt(5, 1.0F)};
    // false means the computation was given up; what the grid then holds is not checked.
    EXPECT_FALSE(computeLandscape(request, grid, Parallelism{.threads = 1, .giveUp = &giveUp}));
    EXPECT_FALSE(computeLandscape(request, grid, Parallelism{.threads = 4, .giveUp = &giveUp}));
}

}  // namespace
}  // namespace corvane
