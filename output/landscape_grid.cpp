#include "output/landscape_grid.h"

#include <algorithm>
#include <cstddef>

namespace corvane {

namespace {

float cellCentre(double from, double to, int cells, int cell) {
    return static_cast<float>(from + (to - from) * (cell + 0.5) / cells);
}

}  // namespace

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

    const auto rowsOf = [&](ParticleRange rows) {
        for (int r = rows.first - 1; r < rows.last && !askedToGiveUp(parallelism); ++r) {
            const std::span<double> out{
                grid.values.data() + static_cast<std::size_t>(r) * x1.size(), x1.size()};
            form.row(terms, gridY(request, r), part, out);
        }
    };
    const int parts = std::min(threadCount(parallelism), grid.rows);
    if (parts <= 1) {
        rowsOf({1, grid.rows});
    } else {
        forEachPart(parallelism, parts, [&](int part) { rowsOf(partOf(grid.rows, parts, part)); });
    }
    return !askedToGiveUp(parallelism);
}

}  // namespace corvane
