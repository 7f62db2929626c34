#pragma once

#include <limits>
#include <span>
#include <vector>

#include "engine/benchmarks.h"
#include "engine/parallelism.h"

namespace corvane {

// The rectangle of the plane of coordinates 1 and 2 that a landscape
// shows: x1 from left to right, x2 from top to bottom (growing downwards,
// as on the plot).
struct PlaneView {
    double left = -1.0;
    double right = 1.0;
    double top = -1.0;
    double bottom = 1.0;
    friend bool operator==(const PlaneView&, const PlaneView&) = default;
};

// A function's values over a view, one per cell of a columns x rows grid,
// at the cell's centre; coordinates 3..D held at `held`.
struct LandscapeRequest {
    FunctionCode function = FunctionCode::sphere;
    PlaneView view;
    int columns = 0;
    int rows = 0;
    std::vector<float> held;
    friend bool operator==(const LandscapeRequest&, const LandscapeRequest&) = default;
};

// The least and the greatest finite value of some values; low > high when
// they have none.
struct ValueSpan {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
};

// Not a number and the infinities take no part. Of equal values (0 and -0)
// the first counts, as a scan in order finds it; so the range of values
// split in two is that of the first part joined by the second's.
ValueSpan finiteRange(std::span<const double> values);
ValueSpan joined(ValueSpan first, ValueSpan second);

struct LandscapeGrid {
    int columns = 0;
    int rows = 0;
    std::vector<double> values;  // row by row, from the top
    // Of the values; computeLandscape finds it row by row as it writes them,
    // while they are at hand. A grid made otherwise sets it with finiteRange.
    ValueSpan finite;
    double value(int column, int row) const {
        return values[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                      static_cast<std::size_t>(column)];
    }
};

// Where the grid's points stand: the centres of its cells, as the single
// coordinates a particle could have.
float gridX(const LandscapeRequest& request, int column);
float gridY(const LandscapeRequest& request, int row);

// The grid's values, its rows shared among the parallelism's threads. A
// request to give up stops it at the next row; it then returns false and
// the grid is partly written.
bool computeLandscape(const LandscapeRequest& request, LandscapeGrid& grid,
                      const Parallelism& parallelism);

}  // namespace corvane
