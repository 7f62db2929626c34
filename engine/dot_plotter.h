#pragma once

namespace corvane {

// What the generation step draws as it moves the swarm: one dot per call,
// at coordinates 1 and 2 of a particle's current position.
class DotPlotter {
public:
    virtual ~DotPlotter() = default;
    virtual void erase(float x, float y) = 0;
    virtual void particle(float x, float y) = 0;
    virtual void neighbourhoodBest(float x, float y) = 0;
    virtual void globalBest(float x, float y) = 0;
};

}  // namespace corvane
