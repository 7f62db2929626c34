#include "output/landscape_grid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/vector_clones.h"

namespace corvane {

namespace {

// Two values side by side, as every x86-64 vector holds them; four such
// pairs at a time, so no comparison waits for the one before.
using Pair = double __attribute__((vector_size(16)));
constexpr std::size_t kPairs = 4;
constexpr std::size_t kLanes = 2 * kPairs;

// The least and the greatest value, not a number taking no part (a
// comparison with it is false); infinities and ties among zeros are left
// to the caller.
CORVANE_VECTOR_CLONES ValueSpan laneRange(std::span<const double> values) {
    const ValueSpan none;
    std::array<Pair, kPairs> low;
    std::array<Pair, kPairs> high;
    low.fill(Pair{none.low, none.low});
    high.fill(Pair{none.high, none.high});
    const std::size_t whole = values.size() - values.size() % kLanes;
    for (std::size_t k = 0; k < whole; k += kLanes) {
        for (std::size_t j = 0; j < kPairs; ++j) {
            Pair v;
            std::memcpy(&v, &values[k + 2 * j], sizeof v);
            low[j] = v < low[j] ? v : low[j];
            high[j] = v > high[j] ? v : high[j];
        }
    }
    ValueSpan range;
    for (std::size_t j = 0; j < kPairs; ++j) {
        range = joined(range, {low[j][0], high[j][0]});
        range = joined(range, {low[j][1], high[j][1]});
    }
    for (std::size_t k = whole; k < values.size(); ++k) {
        range = joined(range, {values[k], values[k]});
    }
    return range;
}

// One value after another, for what the lanes cannot settle.
ValueSpan rangeInOrder(std::span<const double> values) {
    ValueSpan range;
    for (const double v : values) {
        if (std::isfinite(v)) {
            range = joined(range, {v, v});
        }
    }
    return range;
}

float cellCentre(double from, double to, int cells, int cell) {
    return static_cast<float>(from + (to - from) * (cell + 0.5) / cells);
}

}  // namespace

ValueSpan joined(ValueSpan first, ValueSpan second) {
    return {second.low < first.low ? second.low : first.low,
            second.high > first.high ? second.high : first.high};
}

ValueSpan finiteRange(std::span<const double> values) {
    const ValueSpan range = laneRange(values);
    // Only zeros compare equal with other bits, and an infinity in the
    // lanes hides the finite values beside it.
    const bool settled = std::isfinite(range.low) && std::isfinite(range.high) &&
                         range.low != 0.0 && range.high != 0.0;
    return settled ? range : rangeInOrder(values);
}

float gridX(const LandscapeRequest& request, int column) {
    return cellCentre(request.view.left, request.view.right, request.columns, column);
}

float gridY(const LandscapeRequest& request, int row) {
    return cellCentre(request.view.top, request.view.bottom, request.rows, row);
}

bool computeLandscape(const LandscapeRequest& request, LandscapeGrid& grid,
                      const Parallelism& parallelism) {
    grid.columns = std::max(request.columns, 0);
    grid.rows = std::max(request.rows, 0);
    grid.values.resize(static_cast<std::size_t>(grid.columns) *
                       static_cast<std::size_t>(grid.rows));
    const BenchmarkFunction* function = findFunction(static_cast<std::int16_t>(request.function));
    if (function == nullptr || grid.values.empty()) {
        grid.finite = finiteRange(grid.values);
        return true;
    }
    const SliceForm& form = *function->slice;
    const HeldPart part = form.hold(request.held);
    std::vector<float> x1(static_cast<std::size_t>(grid.columns));
    for (int c = 0; c < grid.columns; ++c) {
        x1[static_cast<std::size_t>(c)] = gridX(request, c);
    }
    ColumnTerms terms;
    form.columns(x1, terms);

    std::vector<ValueSpan> rowRanges(static_cast<std::size_t>(grid.rows));
    const auto rowsOf = [&](ParticleRange rows) {
        for (int r = rows.first - 1; r < rows.last && !askedToGiveUp(parallelism); ++r) {
            const std::span<double> out{
                grid.values.data() + static_cast<std::size_t>(r) * x1.size(), x1.size()};
            form.row(terms, gridY(request, r), part, out);
            rowRanges[static_cast<std::size_t>(r)] = finiteRange(out);
        }
    };
    const int parts = std::min(threadCount(parallelism), grid.rows);
    if (parts <= 1) {
        rowsOf({1, grid.rows});
    } else {
        forEachPart(parallelism, parts, [&](int part) { rowsOf(partOf(grid.rows, parts, part)); });
    }
    grid.finite = {};
    for (const ValueSpan& range : rowRanges) {
        grid.finite = joined(grid.finite, range);
    }
    return !askedToGiveUp(parallelism);
}

}  // namespace corvane
