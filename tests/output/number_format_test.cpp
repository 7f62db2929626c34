/*
 * Checks, by tables of value and expected text, how formatGeneral and formatGeneralExact write
 * doubles and floats. One table holds doubles and the others floats, because the argument's type
 * decides how many digits formatGeneral keeps: 15 or seven. Texts are compared character by
 * character, so the exponent's form and the separator count too.
 */
#include "output/number_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane {
namespace {

struct DoubleCase {
    double value;
    const char* expected;
};

TEST(NumberFormat, DoubleKeepsFifteenDigitsAndSwitchesLikeG) {
    // Fixed form lasts while the rounded value's exponent is from -4 to 14: 0.0001 stays and
    // 0.00001 becomes 1E-05, 1e14 stays and 1e15 becomes 1E+15. The exponent has a sign and at
    // least two digits.
    const DoubleCase cases[] = {
        {3.0, "3"},
        {0.5, "0.5"},
        {-2.5, "-2.5"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {1e-20, "1E-20"},
        {0.0, "0"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-0.000012345, "-1.2345E-05"},
        {1e14, "100000000000000"},
        {1e15, "1E+15"},
        {123456789012345.6, "123456789012346"},
        {1234567890123456.0, "1.23456789012346E+15"},
        // Rounding to 15 digits carries into a new digit, so the exponent
        // is the one after rounding.
        {999999999999999.9, "1E+15"},
        {1e100, "1E+100"},
        {20.25, "20.25"},
    };
    for (const DoubleCase& c : cases) {
        EXPECT_EQ(formatGeneral(c.value), c.expected) << "value " << c.value;
    }
}

struct FloatCase {
    float value;
    const char* expected;
};

TEST(NumberFormat, FloatKeepsSevenDigitsAndSwitchesLikeG) {
    // The upper switch comes at seven digits here: 1e6F still fits, 1e7F has eight.
    const FloatCase cases[] = {
        {3.0F, "3"},
        {0.5F, "0.5"},
        {-2.5F, "-2.5"},
        {0.1F, "0.1"},  // not the 0.100000001 that a double would show
        {1.0F / 3.0F, "0.3333333"},
        {0.0001F, "0.0001"},
        {0.00001F, "1E-05"},
        {1e6F, "1000000"},
        {1e7F, "1E+07"},
        {1234567.0F, "1234567"},
        {12345678.0F, "1.234568E+07"},
        {9999999.0F, "9999999"},
        {-1e-20F, "-1E-20"},
    };
    for (const FloatCase& c : cases) {
        EXPECT_EQ(formatGeneral(c.value), c.expected) << "value " << c.value;
    }
}

TEST(NumberFormat, ExactSingleTakesTheDigitsItNeedsToReadBack) {
    // Seven digits of 1.0F / 3.0F, 0.3333333, read back as a neighbouring float, so an eighth is
    // needed; 0.1F reads back from a single digit and gets no more.
    const FloatCase cases[] = {
        {0.1F, "0.1"},
        {1.0F / 3.0F, "0.33333334"},
        {-2.5F, "-2.5"},
        {1e30F, "1E+30"},
        {2e30F, "2E+30"},
        // Seven digits would show the neighbour 1E+30 and 1.
        {1.0000001e30F, "1.0000001E+30"},
        {1.00000012F, "1.0000001"},
        {16777216.0F, "16777216"},
        {3.4028235e38F, "3.4028235E+38"},
    };
    for (const FloatCase& c : cases) {
        EXPECT_EQ(formatGeneralExact(c.value), c.expected) << "value " << c.value;
    }
    EXPECT_EQ(formatGeneralExact(1.0000001e30F, ','), "1,0000001E+30");
}

TEST(NumberFormat, UsesTheGivenDecimalSeparator) {
    EXPECT_EQ(formatGeneral(0.5, ','), "0,5");
    EXPECT_EQ(formatGeneral(-2.5F, ','), "-2,5");
    EXPECT_EQ(formatGeneral(1.5e-7, ','), "1,5E-07");
    EXPECT_EQ(formatGeneral(3.0, ','), "3");
}

TEST(NumberFormat, WritesNonFiniteValues) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(formatGeneral(kInf), "inf");
    EXPECT_EQ(formatGeneral(-kInf), "-inf");
    EXPECT_EQ(formatGeneral(std::numeric_limits<float>::infinity(), ','), "inf");
    // Looks for nan inside the text, so a sign or suffix around it passes.
    EXPECT_NE(formatGeneral(std::numeric_limits<double>::quiet_NaN()).find("nan"),
              std::string::npos);
}

}  // namespace
}  // namespace corvane
