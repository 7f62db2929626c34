#pragma once

#include "engine/dot_plotter.h"

namespace corvane {

// A plot that draws nothing, for runs whose dots no one looks at (and
// benchmarks that time the engine alone).
class NullPlotter final : public DotPlotter {
public:
    void draw(std::span<const PlotDot> /*dots*/) override {}
};

}  // namespace corvane
