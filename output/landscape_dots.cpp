#include "output/landscape_dots.h"

#include <cstddef>
#include <deque>

#include "engine/swarm_state.h"

namespace corvane {

namespace {

PlanePoint planeOf(const float* row) { return {row[0], row[1]}; }

// Particle t of the ring counted on past its ends, 1-based.
int wrapped(int t, int popSize) { return ((t - 1) % popSize + popSize) % popSize + 1; }

// Whether each particle is the best of some ring: the lowest personal best
// among i - size/2..i + size/2, the first of them in ring order on a tie,
// as the generation chooses it.
std::vector<bool> ringBests(const Swarm& swarm) {
    const int popSize = swarm.popSize();
    const int half = swarm.nbrSize / 2;
    std::vector<bool> best(static_cast<std::size_t>(popSize) + 1, false);
    std::deque<int> window;  // ring positions whose values rise, earliest first
    const auto value = [&](int t) { return swarm.pBestVal(wrapped(t, popSize)); };
    for (int t = 1 - half, i = 1 - 2 * half; i <= popSize; ++t, ++i) {
        while (!window.empty() && value(window.back()) > value(t)) {
            window.pop_back();
        }
        window.push_back(t);
        if (i < 1) {
            continue;
        }
        while (window.front() < i - half) {
            window.pop_front();
        }
        best[static_cast<std::size_t>(wrapped(window.front(), popSize))] = true;
    }
    return best;
}

}  // namespace

LandscapeDots dotsOf(const SwarmParams& params, const Swarm& swarm) {
    LandscapeDots dots;
    const int popSize = swarm.popSize();
    if (popSize < 1 || swarm.dimension() < 2) {
        return dots;
    }
    dots.particles.reserve(static_cast<std::size_t>(popSize));
    dots.personalBests.reserve(static_cast<std::size_t>(popSize));
    for (int i = 1; i <= popSize; ++i) {
        dots.particles.push_back(planeOf(swarm.posRow(i)));
        dots.personalBests.push_back(planeOf(swarm.pBestRow(i)));
    }
    if (params.gloLoc > 0) {
        const std::vector<bool> best = ringBests(swarm);
        for (int i = 1; i <= popSize; ++i) {
            if (best[static_cast<std::size_t>(i)]) {
                dots.neighbourhoodBests.push_back(planeOf(swarm.posRow(i)));
            }
        }
    }
    const float* leader = swarm.posRow(swarm.gBest);
    dots.globalBest = planeOf(leader);
    dots.held.assign(leader + 2, leader + swarm.dimension());
    dots.bestValue = swarm.pBestVal(swarm.gBest);
    return dots;
}

}  // namespace corvane
