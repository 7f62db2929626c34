#pragma once

#include <cstddef>
#include <ostream>
#include <span>
#include <vector>

#include "engine/dot_plotter.h"

namespace corvane::testing {

struct Dot {
    DotKind kind;
    float x;
    float y;
    bool operator==(const Dot&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Dot& dot) {
    constexpr const char* kNames[] = {"erase", "particle", "neighbourhoodBest", "globalBest"};
    return out << kNames[static_cast<std::size_t>(dot.kind)] << "(" << dot.x << ", " << dot.y
               << ")";
}

// Keeps every dot the generation step hands over, in order, and the size
// of each batch.
class RecordingPlotter : public DotPlotter {
public:
    void draw(std::span<const PlotDot> batch) override {
        for (const PlotDot& dot : batch) {
            dots.push_back({dot.kind, dot.x, dot.y});
        }
        batchSizes.push_back(batch.size());
    }

    std::vector<Dot> dots;
    std::vector<std::size_t> batchSizes;
};

}  // namespace corvane::testing
