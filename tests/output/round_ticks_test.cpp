#include "output/round_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace corvane {
namespace {

TEST(RoundTicks, RoundMultiplesBetweenTheEnds) {
    struct Case {
        double low;
        double high;
        int about;
        std::vector<double> ticks;
    };
    const Case cases[] = {
        {0.0, 10.0, 5, {0.0, 2.0, 4.0, 6.0, 8.0, 10.0}},
        {-0.9, 0.9, 4, {-0.5, 0.0, 0.5}},
        {-0.3, 0.3000001, 6, {-0.3, -0.2, -0.1, 0.0, 0.1, 0.2, 0.3}},
        {1234.0, 1781.0, 6, {1300.0, 1400.0, 1500.0, 1600.0, 1700.0}},
    };
    for (const Case& c : cases) {
        const std::vector<double> ticks = roundTicks(c.low, c.high, c.about);
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.low << " to " << c.high;
        for (std::size_t k = 0; k < ticks.size(); ++k) {
            EXPECT_NEAR(ticks[k], c.ticks[k], 1e-12) << c.low << " to " << c.high;
        }
    }
}

TEST(RoundTicks, NoneWithoutASpan) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(roundTicks(1.0, 1.0, 6).empty());
    EXPECT_TRUE(roundTicks(2.0, 1.0, 6).empty());
    EXPECT_TRUE(roundTicks(0.0, kInfinity, 6).empty());
    EXPECT_TRUE(roundTicks(kNan, 1.0, 6).empty());
    EXPECT_TRUE(roundTicks(0.0, 1.0, 0).empty());
}

// A span near the resolution of its values (the landscape zoomed far in,
// where the colour bar spans a few units in the last place of its values):
// the multiples of the step no longer part, and their count must stay
// small instead of growing without end.
TEST(RoundTicks, ASpanAtTheResolutionOfItsValuesGivesAFewDistinctTicks) {
    const double oneUlp = std::nextafter(1.0, 2.0) - 1.0;
    struct Case {
        double low;
        double high;
    };
    const Case cases[] = {
        {1.0, 1.0 + oneUlp},
        {1.0e17, 1.0e17 + 64.0},
        {-1.0e17 - 64.0, -1.0e17},
        {300.0, std::nextafter(300.0, 301.0)},
    };
    for (const Case& c : cases) {
        const std::vector<double> ticks = roundTicks(c.low, c.high, 6);
        EXPECT_LE(ticks.size(), 14U) << c.low << " to " << c.high;
        for (std::size_t k = 0; k < ticks.size(); ++k) {
            EXPECT_GE(ticks[k], c.low - (c.high - c.low)) << c.low;
            EXPECT_LE(ticks[k], c.high + (c.high - c.low)) << c.low;
            if (k > 0) {
                EXPECT_LT(ticks[k - 1], ticks[k]) << c.low << " to " << c.high;
            }
        }
    }
}

}  // namespace
}  // namespace corvane
