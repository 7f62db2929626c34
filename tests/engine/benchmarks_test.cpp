#include "engine/benchmarks.h"

#include <gtest/gtest.h>
#include <sleef.h>

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "engine/random_source.h"
#include "engine/swarm_state.h"
#include "tests/engine/scalar_fitness.h"

namespace corvane {

// Names the table entry in test output instead of dumping its bytes.
void PrintTo(const BenchmarkFunction& function, std::ostream* out) { *out << function.listEntry; }

namespace {

// A swarm of one particle at the given position.
Swarm at(const std::vector<float>& position) {
    Swarm swarm;
    swarm.allocate(1, static_cast<int>(position.size()));
    for (std::size_t d = 0; d < position.size(); ++d) {
        swarm.pos(1, static_cast<int>(d) + 1) = position[d];
    }
    return swarm;
}

double score(FunctionCode code, const std::vector<float>& position) {
    Swarm swarm = at(position);
    SwarmParams params;
    params.funType = static_cast<std::int16_t>(code);
    evaluate(params, swarm, {1, 1});
    return swarm.fitness(1);
}

struct Case {
    const char* what;
    FunctionCode code;
    std::vector<float> position;
    double expected;
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.what; }

// Expected values are written in the evaluators' own order of operations,
// and compared exactly: a regrouped sum or a different constant shows up in
// the last bits. The cosine and sine are SLEEF's one-value functions, whose
// bits every width of them gives.
double sleefCos(double x) { return Sleef_cinz_cosd1_u10purec(x); }
double sleefSin(double x) { return Sleef_cinz_sind1_u10purec(x); }
const double kCos1 = sleefCos(1.0);
const Case kCases[] = {
    {"SphereOrigin", FunctionCode::sphere, {0, 0}, 0.0},
    {"Sphere123", FunctionCode::sphere, {1, 2, 3}, 14.0},
    {"RosenbrockOnes", FunctionCode::rosenbrock, {1, 1, 1}, 0.0},
    {"RosenbrockOrigin", FunctionCode::rosenbrock, {0, 0}, 1.0},
    {"Rosenbrock12", FunctionCode::rosenbrock, {1, 2}, 100.0},
    {"Rosenbrock21", FunctionCode::rosenbrock, {2, 1}, 901.0},
    // Terms for the pairs (1, 2) and (2, 3): 100 + 0, then 100 + 1.
    {"RosenbrockChainsPairs", FunctionCode::rosenbrock, {1, 2, 3}, 201.0},
    {"RosenbrockSingleCoordinate", FunctionCode::rosenbrock, {5}, 0.0},
    {"RastriginOrigin", FunctionCode::rastrigin, {0, 0}, 0.0},
    {"RastriginHalf", FunctionCode::rastrigin, {0.5F, 0}, 20.25},
    {"RastriginOne", FunctionCode::rastrigin, {1, 0}, 1.0},
    // A quarter turn, where the cosine is steepest: the full-precision 2*pi
    // would move the result by dozens of units in the last place.
    {"RastriginQuarterTurn",
     FunctionCode::rastrigin,
     {10.25F},
     (10.25 * 10.25 + 10.0) - 10.0 * sleefCos(10.25 * 6.28318530717958)},
    {"GriewankOrigin", FunctionCode::griewank, {0, 0}, 0.0},
    {"GriewankOnes",
     FunctionCode::griewank,
     {1, 1},
     (0.00025 * 2.0 - kCos1 * sleefCos(1.0 / std::sqrt(2.0))) + 1.0},
    // Here the regrouped 1 + (0.00025 S - Q) would differ in the last place.
    {"GriewankQuarters",
     FunctionCode::griewank,
     {0.25F, 0.25F},
     (0.00025 * (0.25 * 0.25 + 0.25 * 0.25) - sleefCos(0.25) * sleefCos(0.25 / std::sqrt(2.0))) +
         1.0},
    {"SchafferOrigin", FunctionCode::schafferF6, {0, 0}, 0.0},
    {"SchafferOne",
     FunctionCode::schafferF6,
     {1, 0},
     1.0 - (0.5 - (sleefSin(1.0) * sleefSin(1.0) - 0.5) / ((0.001 + 1.0) * (0.001 + 1.0)))},
    // Here 0.5 + a/b would differ in the last place.
    {"SchafferQuarter",
     FunctionCode::schafferF6,
     {0.25F, 0},
     1.0 - (0.5 - (sleefSin(0.25) * sleefSin(0.25) - 0.5) /
                      ((0.001 * 0.0625 + 1.0) * (0.001 * 0.0625 + 1.0)))},
    // Squares are correctly rounded in every build. At these points glibc's
    // pow(x, 2.0), which an unoptimised build calls, is one unit in the last
    // place off: in the bracket of the Rosenbrock term, and in the
    // denominator (0.001 s + 1)^2 of Schaffer F6.
    {"RosenbrockSquareCorrectlyRounded",
     FunctionCode::rosenbrock,
     {-0x1.fa586cp+5F, -0x1.40e1f6p+4F},
     0x1.827625a1e5f7cp+30},
    {"SchafferSquareCorrectlyRounded",
     FunctionCode::schafferF6,
     {0x1.3c49a8p+3F, 0x1.4c7bd4p+2F},
     0x1.beba847f90e76p-1},
    {"SchafferIgnoresThirdCoordinate",
     FunctionCode::schafferF6,
     {1, 0, 50},
     1.0 - (0.5 - (sleefSin(1.0) * sleefSin(1.0) - 0.5) / ((0.001 + 1.0) * (0.001 + 1.0)))},
};

class BenchmarkValue : public ::testing::TestWithParam<Case> {};

TEST_P(BenchmarkValue, IsExact) {
    const Case& c = GetParam();
    EXPECT_EQ(score(c.code, c.position), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Benchmarks, BenchmarkValue, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(Benchmarks, ValuesStayInTheirKnownBands) {
    EXPECT_LT(score(FunctionCode::griewank, {1, 1}), 0.59);
    EXPECT_GT(score(FunctionCode::griewank, {1, 1}), 0.58);
    EXPECT_GT(score(FunctionCode::schafferF6, {1, 0}), 0.7);
    EXPECT_NEAR(score(FunctionCode::schafferF6, {3000, 4000}), 0.5, 1e-6);
}

std::string testName(const ::testing::TestParamInfo<BenchmarkFunction>& info) {
    std::string name;
    for (char c : info.param.listEntry) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            name += c;
        }
    }
    return name;
}

class EveryBenchmark : public ::testing::TestWithParam<BenchmarkFunction> {};

TEST_P(EveryBenchmark, FindFunctionReturnsItsEntry) {
    const BenchmarkFunction* found = findFunction(static_cast<std::int16_t>(GetParam().code));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->code, GetParam().code);
    EXPECT_EQ(found->evaluator, GetParam().evaluator);
}

// Every particle's score depends on its own position alone, and scoring it
// writes its fitness and nothing else.
TEST_P(EveryBenchmark, ScoresOneParticleAndTouchesNothingElse) {
    Swarm swarm;
    swarm.allocate(3, 3);
    for (int i = 1; i <= 3; ++i) {
        for (int d = 1; d <= 3; ++d) {
            swarm.pos(i, d) = static_cast<float>(i * d) * 0.5F - 1.0F;
            swarm.vel(i, d) = 7.0F;
            swarm.pBest(i, d) = 8.0F;
        }
        swarm.fitness(i) = -1.0;
        swarm.pBestVal(i) = -2.0;
    }
    Swarm alone;
    alone.allocate(1, 3);
    for (int d = 1; d <= 3; ++d) {
        alone.pos(1, d) = swarm.pos(2, d);
    }

    GetParam().evaluator(swarm, {2, 2});
    GetParam().evaluator(alone, {1, 1});

    EXPECT_EQ(swarm.fitness(2), alone.fitness(1));
    EXPECT_EQ(swarm.fitness(1), -1.0);
    EXPECT_EQ(swarm.fitness(3), -1.0);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(swarm.pBestVal(i), -2.0);
        for (int d = 1; d <= 3; ++d) {
            EXPECT_EQ(swarm.pos(i, d), static_cast<float>(i * d) * 0.5F - 1.0F);
            EXPECT_EQ(swarm.vel(i, d), 7.0F);
            EXPECT_EQ(swarm.pBest(i, d), 8.0F);
        }
    }
}

// Scored as one range, as two ranges split anywhere, or one particle at a
// time, every particle gets the value of the plain one-value fitness: the
// cosines and sines taken a block of values at a time across rows (256 to
// a block) are each row's own. Rows of 2 to 700 coordinates, at positions
// across the whole box.
TEST_P(EveryBenchmark, ARangeScoresEachParticleAsThePlainFitness) {
    struct Shape {
        int popSize;
        int dimension;
    };
    const Shape shapes[] = {{1, 2}, {300, 2}, {130, 3}, {7, 100}, {3, 700}};
    Xoshiro128Plus random(7);
    for (const Shape& shape : shapes) {
        Swarm swarm;
        swarm.allocate(shape.popSize, shape.dimension);
        for (int i = 1; i <= shape.popSize; ++i) {
            for (int d = 1; d <= shape.dimension; ++d) {
                swarm.pos(i, d) = random.uniform() * 200.0F - 100.0F;
            }
        }
        const int split = shape.popSize / 3;
        const ParticleRange ways[][2] = {{{1, shape.popSize}, {1, 0}},
                                         {{1, split}, {split + 1, shape.popSize}}};
        for (const auto& ranges : ways) {
            for (int i = 1; i <= shape.popSize; ++i) {
                swarm.fitness(i) = -1.0;
            }
            GetParam().evaluator(swarm, ranges[0]);
            GetParam().evaluator(swarm, ranges[1]);
            for (int i = 1; i <= shape.popSize; ++i) {
                ASSERT_EQ(swarm.fitness(i),
                          testing::scalarFitness(GetParam().code, swarm.posRow(i), shape.dimension))
                    << shape.popSize << " x " << shape.dimension << ", particle " << i
                    << ", split after " << ranges[0].last;
            }
        }
        for (int i = 1; i <= shape.popSize; ++i) {
            const double inRange = swarm.fitness(i);
            GetParam().evaluator(swarm, {i, i});
            ASSERT_EQ(swarm.fitness(i), inRange) << "particle " << i << " alone";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Benchmarks, EveryBenchmark, ::testing::ValuesIn(kBenchmarkFunctions),
                         testName);

// Schaffer F6 runs in two dimensions whatever was entered; the others, and
// a code outside the table, in the entered dimension.
TEST(Benchmarks, RunDimensionIsTheFunctionsOwnOrTheEntered) {
    struct Row {
        FunctionCode code;
        int entered;
        int run;
    };
    const Row rows[] = {
        {FunctionCode::sphere, 5, 5},      {FunctionCode::griewank, 1, 1},
        {FunctionCode::schafferF6, 5, 2},  {FunctionCode::schafferF6, 32767, 2},
        {FunctionCode::schafferF6, -3, 2}, {FunctionCode::none, 7, 7},
    };
    for (const Row& row : rows) {
        SwarmParams params;
        params.funType = static_cast<std::int16_t>(row.code);
        params.dimension = static_cast<std::int16_t>(row.entered);
        EXPECT_EQ(runDimension(params), row.run)
            << "code " << static_cast<int>(row.code) << ", entered " << row.entered;
    }
}

TEST(Benchmarks, CodesOutsideTheTableFindNothing) {
    for (int code : {-1, 4, 5, 7}) {
        EXPECT_EQ(findFunction(static_cast<std::int16_t>(code)), nullptr) << code;
    }
}

// The list shows the entries in this order; the label's caption is a text
// of its own, misspelt for Griewank.
TEST(Benchmarks, TableKeepsListOrderAndCaptions) {
    struct Row {
        int code;
        const char* listEntry;
        const char* caption;
    };
    const Row rows[] = {
        {0, "Sphere", "Sphere"},
        {1, "Rosenbrock", "Rosenbrock"},
        {2, "Generalized Rastrigrin", "Generalized Rastrigrin"},
        {3, "Generalized Griewank", "Generalized Greiwank"},
        {6, "Shaffer F6", "Shaffer F6"},
    };
    ASSERT_EQ(kBenchmarkFunctions.size(), std::size(rows));
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        EXPECT_EQ(static_cast<int>(kBenchmarkFunctions[k].code), rows[k].code) << "entry " << k;
        EXPECT_EQ(kBenchmarkFunctions[k].listEntry, rows[k].listEntry) << "entry " << k;
        EXPECT_EQ(kBenchmarkFunctions[k].caption, rows[k].caption) << "entry " << k;
    }
}

}  // namespace
}  // namespace corvane
