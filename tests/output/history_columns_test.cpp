/*
 * Checks the reduction of a run's history to a fixed number of chart columns, each keeping the
 * first, last, lowest and highest value of both curves. reset sets the width and span and must
 * come before add, which sorts an entry into its column and returns that column. The main test
 * rebuilds every column by brute force from the same entries and requires equal results.
 */
#include "output/history_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace corvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(HistoryColumns, PlacesGenerationZeroAtTheFirstColumnAndTheSpanAtTheLast) {
    struct Row {
        int columns;
        int span;
        int generation;
        int column;
    };
    // The expected columns equal generation * (columns - 1) / span, rounded to the nearest: 2 of
    // 10 over 5 columns gives 0.8 and so column 1, and 32767 of 50000 over 600 gives 392.55 and so
    // 393.
    const Row rows[] = {
        {5, 10, 0, 0},
        {5, 10, 10, 4},
        {5, 10, 1, 0},
        {5, 10, 2, 1},
        {5, 10, 5, 2},
        {600, 10, 1, 60},
        {600, 10, 9, 539},
        {600, 50000, 32767, 393},
        {600, 50000, 50000, 599},
        {1, 10, 7, 0},
    };
    for (const Row& row : rows) {
        HistoryColumns columns;
        columns.reset(row.columns, row.span);
        EXPECT_EQ(columns.columnOf(row.generation), row.column)
            << row.generation << " of " << row.span << " over " << row.columns;
        EXPECT_EQ(columns.add({row.generation, 1.0, 1, 2.0}), row.column);
    }
}

TEST(HistoryColumns, LeavesOutGenerationsPastTheSpan) {
    HistoryColumns columns;
    columns.reset(10, 20);
    // -1 tells the caller that no column took the entry; the range must stay unfilled too.
    EXPECT_EQ(columns.add({21, 1.0, 1, 1.0}), -1);
    EXPECT_FALSE(columns.range().filled);
}

// Every column against the generations that fall into it, gathered one by
// one: what a chart drawing every generation would show at that width.
TEST(HistoryColumns, EachColumnHoldsFirstLastLowAndHighOfItsGenerations) {
    std::mt19937 draws(7);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    std::vector<HistoryEntry> entries;
    double best = 1000.0;
    for (int generation = 1; generation <= 3000; ++generation) {
        // The factor lies between 0.995 and 0.999, so the best value falls with each generation,
        // while the mean moves up and down. Every 97th mean is NaN and must leave no trace in its
        // column.
        best *= 0.995 + 0.004 * (noise(draws) + 1.0) / 2.0;
        const double mean = generation % 97 == 0 ? kNaN : best * (3.0 + noise(draws));
        entries.push_back({generation, best, 1, mean});
    }
    HistoryColumns columns;
    // The span reaches past the last entry: generation 3000 falls into column 76 (3000 * 127 /
    // 5000 = 76.2), so the columns from 77 on test the empty case.
    columns.reset(128, 5000);
    columns.addAll(entries);

    for (const Curve curve : kCurves) {
        for (int column = 0; column < columns.columns(); ++column) {
            std::vector<double> values;
            for (const HistoryEntry& entry : entries) {
                const double value = curve == Curve::best ? entry.bestValue : entry.meanFitness;
                if (columns.columnOf(entry.generation) == column && std::isfinite(value)) {
                    values.push_back(value);
                }
            }
            ASSERT_EQ(columns.filled(curve, column), !values.empty()) << column;
            if (values.empty()) {
                continue;
            }
            const ColumnSpread& spread = columns.spread(curve, column);
            // Exact equality is right, because a column keeps values as they came and computes
            // nothing from them.
            EXPECT_EQ(spread.first, values.front()) << column;
            EXPECT_EQ(spread.last, values.back()) << column;
            EXPECT_EQ(spread.range.low, *std::ranges::min_element(values)) << column;
            EXPECT_EQ(spread.range.high, *std::ranges::max_element(values)) << column;
        }
    }
}

TEST(HistoryColumns, RangeCoversBothCurvesAndLeavesOutWhatIsNotFinite) {
    HistoryColumns columns;
    columns.reset(4, 10);
    columns.add({1, 5.0, 1, kInf});
    columns.add({2, 3.0, 1, 40.0});
    columns.add({3, kNaN, 1, -kInf});
    columns.add({4, 2.0, 1, 7.0});
    // Generation 1 still counts with its best value although its mean is infinite, and generation
    // 3 adds nothing. The low end comes from the best curve, the high end from the mean.
    EXPECT_EQ(columns.range(), (ValueRange{2.0, 40.0, true}));

    // A new axis starts empty.
    columns.reset(4, 20);
    EXPECT_FALSE(columns.range().filled);
    for (int column = 0; column < 4; ++column) {
        EXPECT_FALSE(columns.filled(Curve::best, column));
    }
}

TEST(HistoryColumns, SpanIsARoundNumberAtOrAboveTheGeneration) {
    // The spans are 1, 2 or 5 times a power of ten, and at least 10: 339 goes up to 500, and 1001
    // just misses 1000 and takes 2000.
    const std::pair<int, int> rows[] = {{0, 10},      {1, 10},        {10, 10},      {11, 20},
                                        {20, 20},     {21, 50},       {339, 500},    {1000, 1000},
                                        {1001, 2000}, {10001, 20000}, {32767, 50000}};
    for (const auto& [generation, span] : rows) {
        EXPECT_EQ(spanFor(generation), span) << generation;
    }
}

}  // namespace
}  // namespace corvane
