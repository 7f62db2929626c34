#pragma once

#include "engine/dot_plotter.h"

namespace corvane {

// A plot that draws nothing, for runs whose dots no one looks at (and
// benchmarks that time the engine alone).
class NullPlotter final : public DotPlotter {
public:
    void erase(float, float) override {}
    void particle(float, float) override {}
    void neighbourhoodBest(float, float) override {}
    void globalBest(float, float) override {}
};

}  // namespace corvane
