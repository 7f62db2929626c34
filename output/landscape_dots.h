#pragma once

#include <optional>
#include <vector>

namespace corvane {

class Swarm;
struct SwarmParams;

struct PlanePoint {
    float x = 0.0F;
    float y = 0.0F;
    friend bool operator==(const PlanePoint&, const PlanePoint&) = default;
};

// What a landscape draws of a generation, taken while the swarm is the
// one the generation left: the plot's dots (the particles where they
// stand, the neighbourhood bests among them in local mode, the global
// best), the personal bests, and where the leader stands in the
// coordinates the plane does not show.
struct LandscapeDots {
    std::vector<PlanePoint> particles;
    std::vector<PlanePoint> personalBests;
    std::vector<PlanePoint> neighbourhoodBests;
    std::optional<PlanePoint> globalBest;
    // Coordinates 3..D of the global best's position.
    std::vector<float> held;
    int generation = 0;
    double bestValue = 0.0;
};

// The particle each one follows stands on the plot where the particle
// itself does once all have moved, so the yellow dots left on the plot are
// the particles that some ring's best is; found by a sliding minimum round
// the ring, in one pass however large the ring.
LandscapeDots dotsOf(const SwarmParams& params, const Swarm& swarm);

}  // namespace corvane
