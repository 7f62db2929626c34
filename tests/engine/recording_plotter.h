#pragma once

#include <ostream>
#include <vector>

#include "engine/dot_plotter.h"

namespace corvane::testing {

enum class DotKind { erase, particle, neighbourhoodBest, globalBest };

struct Dot {
    DotKind kind;
    float x;
    float y;
    bool operator==(const Dot&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Dot& dot) {
    constexpr const char* kNames[] = {"erase", "particle", "neighbourhoodBest", "globalBest"};
    return out << kNames[static_cast<int>(dot.kind)] << "(" << dot.x << ", " << dot.y << ")";
}

// Keeps every dot the generation step asks for, in call order.
class RecordingPlotter : public DotPlotter {
public:
    void erase(float x, float y) override { dots.push_back({DotKind::erase, x, y}); }
    void particle(float x, float y) override { dots.push_back({DotKind::particle, x, y}); }
    void neighbourhoodBest(float x, float y) override {
        dots.push_back({DotKind::neighbourhoodBest, x, y});
    }
    void globalBest(float x, float y) override { dots.push_back({DotKind::globalBest, x, y}); }

    std::vector<Dot> dots;
};

}  // namespace corvane::testing
