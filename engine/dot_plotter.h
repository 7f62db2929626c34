#pragma once

#include <cstdint>
#include <span>

namespace corvane {

enum class DotKind : std::uint8_t { erase, particle, neighbourhoodBest, globalBest };

// One dot as the generation step asks for it: its kind at coordinates 1 and
// 2 of a position.
struct PlotDot {
    float x;
    float y;
    DotKind kind;
};

// What the generation step draws as it moves the swarm: one dot per call,
// at coordinates 1 and 2 of a particle's current position.
class DotPlotter {
public:
    virtual ~DotPlotter() = default;
    virtual void erase(float x, float y) = 0;
    virtual void particle(float x, float y) = 0;
    virtual void neighbourhoodBest(float x, float y) = 0;
    virtual void globalBest(float x, float y) = 0;

    // Many dots in order, drawn as one call each would draw them. The step
    // hands over a particle range's dots at once, so a plotter that can
    // draw them faster together overrides this.
    virtual void draw(std::span<const PlotDot> dots) {
        for (const PlotDot& dot : dots) {
            switch (dot.kind) {
                case DotKind::erase:
                    erase(dot.x, dot.y);
                    break;
                case DotKind::particle:
                    particle(dot.x, dot.y);
                    break;
                case DotKind::neighbourhoodBest:
                    neighbourhoodBest(dot.x, dot.y);
                    break;
                case DotKind::globalBest:
                    globalBest(dot.x, dot.y);
                    break;
            }
        }
    }
};

}  // namespace corvane
