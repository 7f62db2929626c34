/*
 * Checks how a chart's axes are scaled and labelled, without drawing anything. A range of shown
 * values goes into fitnessAxis, or a generation count into generationAxis, and the resulting ends,
 * ticks and kind of scale are compared with tables worked out by hand. The same axes are then
 * asked where a value lies along them and passed to tickLabels for their texts. Ranges at the
 * limits of double check that the arithmetic stays finite.
 */
#include "output/chart_axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace corvane {
namespace {

// The third value marks the range as holding something; a default ValueRange stands for a chart
// with nothing to show.
ValueRange rangeOf(double low, double high) { return {low, high, true}; }

TEST(ChartAxis, FitnessIsLogarithmicWhileEveryValueShownIsAboveZero) {
    struct Row {
        ValueRange shown;
        bool logarithmic;
        double low;
        double high;
        std::vector<double> ticks;
    };
    // The ends move outwards to a tick: 3.2e-3 to 250 becomes 1e-3 to 1e3, and 0 to 37 with a step
    // of 10 becomes 0 to 40. A range of one value has no width to divide, so it is widened: zero
    // to -1 and 1, and -3 by half its size on either side, to -4.5 and -1.5.
    const Row rows[] = {
        {rangeOf(3.2e-3, 250.0), true, 1e-3, 1e3, {1e-3, 1e-2, 1e-1, 1.0, 10.0, 100.0, 1e3}},
        // Nine decades: every other one labelled.
        {rangeOf(9.1e-6, 2.0e3), true, 1e-6, 1e4, {1e-6, 1e-4, 1e-2, 1.0, 100.0, 1e4}},
        // Within a decade, and on a power of ten: still a decade.
        {rangeOf(2.0, 3.0), true, 1.0, 10.0, {1.0, 10.0}},
        {rangeOf(100.0, 100.0), true, 100.0, 1000.0, {100.0, 1000.0}},
        // A zero, or below: linear.
        {rangeOf(0.0, 37.0), false, 0.0, 40.0, {0.0, 10.0, 20.0, 30.0, 40.0}},
        {rangeOf(-0.35, 0.8), false, -0.4, 0.8, {-0.4, -0.2, 0.0, 0.2, 0.4, 0.6, 0.8}},
        {rangeOf(0.0, 0.0), false, -1.0, 1.0, {-1.0, -0.5, 0.0, 0.5, 1.0}},
        {rangeOf(-3.0, -3.0), false, -4.5, -1.5, {-4.5, -4.0, -3.5, -3.0, -2.5, -2.0, -1.5}},
        {rangeOf(-120.0, 5000.0),
         false,
         -1000.0,
         5000.0,
         {-1000.0, 0.0, 1000.0, 2000.0, 3000.0, 4000.0, 5000.0}},
        // Nothing shown yet.
        {ValueRange{}, false, 0.0, 1.0, {0.0, 0.2, 0.4, 0.6, 0.8, 1.0}},
    };
    for (const Row& row : rows) {
        const AxisScale axis = fitnessAxis(row.shown);
        SCOPED_TRACE(testing::Message() << row.shown.low << " to " << row.shown.high);
        EXPECT_EQ(axis.logarithmic, row.logarithmic);
        EXPECT_DOUBLE_EQ(axis.low, row.low);
        EXPECT_DOUBLE_EQ(axis.high, row.high);
        // Must stop the test on a mismatch, because the loop below indexes both lists.
        ASSERT_EQ(axis.ticks.size(), row.ticks.size());
        for (std::size_t i = 0; i < row.ticks.size(); ++i) {
            // The tolerance is relative to the tick, so the tick at zero has none and must be
            // exactly zero, not a rounding remainder such as 1e-17.
            EXPECT_NEAR(axis.ticks[i], row.ticks[i], std::abs(row.ticks[i]) * 1e-12) << i;
        }
    }
}

TEST(ChartAxis, FractionRunsFromZeroAtTheLowEndToOneAtTheHigh) {
    const AxisScale log = fitnessAxis(rangeOf(2e-3, 70.0));
    EXPECT_DOUBLE_EQ(log.fraction(1e-3), 0.0);
    EXPECT_DOUBLE_EQ(log.fraction(100.0), 1.0);
    // The axis runs from 1e-3 to 1e2, five decades, and 1 lies three of them up: 3 / 5 = 0.6.
    EXPECT_NEAR(log.fraction(1.0), 0.6, 1e-12);
    const AxisScale linear = fitnessAxis(rangeOf(0.0, 37.0));
    EXPECT_DOUBLE_EQ(linear.fraction(0.0), 0.0);
    EXPECT_DOUBLE_EQ(linear.fraction(10.0), 0.25);
    EXPECT_DOUBLE_EQ(linear.fraction(40.0), 1.0);
}

TEST(ChartAxis, ExtremeValuesGiveAFiniteAxisWithFewTicks) {
    constexpr double kMax = std::numeric_limits<double>::max();
    constexpr double kTiny = std::numeric_limits<double>::denorm_min();
    // Each range strains a different step: the width of -kMax to kMax overflows to infinity, a
    // fraction of kTiny rounds to zero or back to kTiny, and 1e285 is only a few spacings of the
    // doubles near 1e300.
    const ValueRange ranges[] = {rangeOf(kTiny, kMax),  rangeOf(-kMax, kMax),
                                 rangeOf(0.0, kTiny),   rangeOf(kMax, kMax),
                                 rangeOf(kTiny, kTiny), rangeOf(1e300, 1e300 + 1e285)};
    // Above the last power of ten a double holds, a value lies a little
    // past the end; the chart keeps its strokes inside.
    for (const ValueRange& shown : ranges) {
        SCOPED_TRACE(testing::Message() << shown.low << " to " << shown.high);
        const AxisScale axis = fitnessAxis(shown);
        EXPECT_TRUE(std::isfinite(axis.low) && std::isfinite(axis.high));
        EXPECT_LT(axis.low, axis.high);
        EXPECT_GE(axis.ticks.size(), 2U);
        // The smallest to the largest double spans over 600 decades, so a tick for each would
        // break this bound.
        EXPECT_LE(axis.ticks.size(), 11U);
        for (const double value : {shown.low, shown.high}) {
            // The logarithm of the largest double is about 308.25, so on an axis of one decade
            // ending at 1e308 it lies at 1.25; the limits below allow for that.
            const double where = axis.fraction(value);
            EXPECT_TRUE(std::isfinite(where)) << value;
            EXPECT_GT(where, -0.5) << value;
            EXPECT_LT(where, 1.5) << value;
        }
    }
}

TEST(ChartAxis, GenerationsRunFromZeroToTheSpan) {
    const AxisScale axis = generationAxis(500);
    EXPECT_FALSE(axis.logarithmic);
    EXPECT_EQ(axis.low, 0.0);
    // Whole numbers of this size are exact in a double, so the ends and ticks can be compared
    // without a tolerance.
    EXPECT_EQ(axis.high, 500.0);
    EXPECT_EQ(axis.ticks, (std::vector<double>{0.0, 100.0, 200.0, 300.0, 400.0, 500.0}));
    // Five ticks over 20000 means a step of 5000.
    EXPECT_EQ(generationAxis(20000).ticks.size(), 5U);
}

// Every tick of an axis in one form: powers of ten on a logarithmic axis,
// round decimals with the step's places on a linear one, whole multiples
// of a power of ten where the decimals would run long.
TEST(ChartAxis, TickLabelsTakeOneFormAnAxis) {
    constexpr double kMax = std::numeric_limits<double>::max();
    struct Row {
        AxisScale axis;
        char separator;
        std::vector<std::string> texts;
        // The power of ten taken out of every label, 0 where the texts are the values themselves.
        // For 0 to 3e-9 it is -10, so the label 30 stands for 30 * 10^-10.
        int power;
    };
    // The step sets the number of decimals for the whole axis: 0.00002 needs five, so the end is
    // written 0.00010. The separator is handed in by the caller, and the row with the comma shows
    // that it reaches each text.
    const Row rows[] = {
        {fitnessAxis(rangeOf(9.1e-6, 2.0e3)),
         '.',
         {"10⁻⁶", "10⁻⁴", "10⁻²", "10⁰", "10²", "10⁴"},
         0},
        {fitnessAxis(rangeOf(3.2e-3, 250.0)),
         '.',
         {"10⁻³", "10⁻²", "10⁻¹", "10⁰", "10¹", "10²", "10³"},
         0},
        {fitnessAxis(rangeOf(1e-300, 1e-290)),
         '.',
         {"10⁻³⁰⁰", "10⁻²⁹⁸", "10⁻²⁹⁶", "10⁻²⁹⁴", "10⁻²⁹²", "10⁻²⁹⁰"},
         0},
        // Where the general form mixed 0.0001 with 1E-05.
        {fitnessAxis(rangeOf(0.0, 1e-4)),
         '.',
         {"0.00000", "0.00002", "0.00004", "0.00006", "0.00008", "0.00010"},
         0},
        {fitnessAxis(rangeOf(-0.35, 0.8)),
         ',',
         {"-0,4", "-0,2", "0,0", "0,2", "0,4", "0,6", "0,8"},
         0},
        {fitnessAxis(rangeOf(-120.0, 5000.0)),
         '.',
         {"-1000", "0", "1000", "2000", "3000", "4000", "5000"},
         0},
        {fitnessAxis(rangeOf(0.0, 3e-9)), '.', {"0", "5", "10", "15", "20", "25", "30"}, -10},
        {fitnessAxis(rangeOf(0.0, 4e12)), '.', {"0", "1", "2", "3", "4"}, 12},
        // The ends held to the largest double, 1.8 times 10^308 written as 18.
        {fitnessAxis(rangeOf(-kMax, kMax)),
         '.',
         {"-18", "-15", "-10", "-5", "0", "5", "10", "15", "18"},
         307},
        {generationAxis(20000), '.', {"0", "5000", "10000", "15000", "20000"}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.axis.low << " to " << row.axis.high);
        const TickLabels labels = tickLabels(row.axis, row.separator);
        EXPECT_EQ(labels.texts, row.texts);
        EXPECT_EQ(labels.power, row.power);
    }
    // The sign and every digit of the exponent are raised characters of their own, so exponents of
    // two and three digits are checked as well.
    EXPECT_EQ(powerOfTen(-12), "10⁻¹²");
    EXPECT_EQ(powerOfTen(307), "10³⁰⁷");
}

}  // namespace
}  // namespace corvane
