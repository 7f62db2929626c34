/*
 * Files each generation's best and mean under a pixel column, keeping the first, last, lowest and
 * highest value of each curve there and one range over both. reset() must come first, since it
 * makes the columns that add() writes to and clears what an earlier axis held. Entries must be
 * added in generation order, because first and last simply follow the order of the calls.
 */
#include "output/history_columns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace corvane {

void ValueRange::include(double value) {
    if (!filled) {
        low = high = value;
        filled = true;
        return;
    }
    low = std::min(low, value);
    high = std::max(high, value);
}

void HistoryColumns::reset(int columns, int span) {
    // At least 1, since columnOf() divides by it.
    span_ = std::max(span, 1);
    for (auto& spreads : spreads_) {
        spreads.assign(static_cast<std::size_t>(std::max(columns, 1)), ColumnSpread{});
    }
    range_ = {};
}

void HistoryColumns::addAll(std::span<const HistoryEntry> entries) {
    for (const HistoryEntry& entry : entries) {
        add(entry);
    }
}

int HistoryColumns::columnOf(int generation) const {
    // Rounded to the nearest column, in 64 bits: the most generations times a
    // screen's width overflows no int64.
    const std::int64_t last = columns() - 1;
    // Adding half the span rounds to nearest: with 5 columns and a span of 10, generation 3 gives
    // (12 + 5) / 10 = 1 and generation 4 gives (16 + 5) / 10 = 2.
    return static_cast<int>((std::int64_t{generation} * last + span_ / 2) / span_);
}

int HistoryColumns::add(const HistoryEntry& entry) {
    if (entry.generation < 0 || entry.generation > span_) {
        return -1;
    }
    const int column = columnOf(entry.generation);
    addValue(Curve::best, column, entry.bestValue);
    addValue(Curve::mean, column, entry.meanFitness);
    return column;
}

void HistoryColumns::addValue(Curve curve, int column, double value) {
    if (!std::isfinite(value)) {
        return;
    }
    ColumnSpread& spread =
        spreads_[static_cast<std::size_t>(curve)][static_cast<std::size_t>(column)];
    if (!spread.range.filled) {
        spread.first = value;
    }
    spread.last = value;
    spread.range.include(value);
    range_.include(value);
}

// Tries 1, 2, 5, 10, 20, 50 and so on until one is long enough: 7 gives 10, 300 gives 500. The
// product is taken in 64 bits because 5 * 1000000000 passes the int range; it is then cut to the
// largest int.
int spanFor(int generation) {
    constexpr int kShortest = 10;
    int decade = 1;
    while (true) {
        for (const int step : {1, 2, 5}) {
            const std::int64_t span = std::int64_t{step} * decade;
            if (span >= generation && span >= kShortest) {
                return static_cast<int>(
                    std::min<std::int64_t>(span, std::numeric_limits<int>::max()));
            }
        }
        if (decade > std::numeric_limits<int>::max() / 10) {
            return std::numeric_limits<int>::max();
        }
        decade *= 10;
    }
}

}  // namespace corvane
