#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "output/run_history.h"

namespace corvane {

// The two curves of the history chart.
enum class Curve : std::size_t { best, mean };
inline constexpr std::array kCurves{Curve::best, Curve::mean};

// The lowest and highest of some finite values; empty until one is included.
struct ValueRange {
    double low = 0.0;
    double high = 0.0;
    bool filled = false;

    void include(double value);
    friend bool operator==(const ValueRange&, const ValueRange&) = default;
};

// What one curve does within one pixel column: its first and last value in
// generation order and the range between them. Drawn as a stroke from low
// to high joined to the neighbouring columns' last and first values, it
// looks as every generation drawn would at that width.
struct ColumnSpread {
    double first = 0.0;
    double last = 0.0;
    ValueRange range;
};

// A run's history thinned to the pixel columns of a chart whose generation
// axis runs from 0 to `span`: drawing it costs the columns, not the
// generations, and a new generation changes one column. Values that are not
// finite cannot be drawn and are left out.
class HistoryColumns {
public:
    // Empty columns over a new axis.
    void reset(int columns, int span);
    // The generations, in order; those past the span are left out.
    void addAll(std::span<const HistoryEntry> entries);
    // The column the generation fell into, or -1 when it lies past the span.
    int add(const HistoryEntry& entry);

    int columns() const { return static_cast<int>(spreads_[0].size()); }
    int span() const { return span_; }
    // Generation 0 is the first column, `span` the last.
    int columnOf(int generation) const;
    // Whether some generation with a finite value of the curve fell there.
    bool filled(Curve curve, int column) const { return spread(curve, column).range.filled; }
    const ColumnSpread& spread(Curve curve, int column) const {
        return spreads_[static_cast<std::size_t>(curve)][static_cast<std::size_t>(column)];
    }
    // Over both curves, every generation added.
    const ValueRange& range() const { return range_; }

private:
    void addValue(Curve curve, int column, double value);

    std::array<std::vector<ColumnSpread>, kCurves.size()> spreads_;
    int span_ = 1;
    ValueRange range_;
};

// The generation axis's length for a run at `generation`: 10 or more, one,
// two or five times a power of ten, so it grows only now and then.
int spanFor(int generation);

}  // namespace corvane
