#include "output/landscape_dots.h"

#include <algorithm>
#include <cstddef>

#include "engine/swarm_state.h"

namespace corvane {

namespace {

PlanePoint planeOf(const float* row) { return {row[0], row[1]}; }

// Particle t of the ring counted on past its ends, 1-based.
int wrapped(int t, int popSize) { return ((t - 1) % popSize + popSize) % popSize + 1; }

// Whether each particle is the best of some ring: the lowest personal best
// among i - size/2..i + size/2, the first of them in ring order on a tie,
// as the generation chooses it. The ring is laid out straight, counted on
// past its ends, and cut into blocks as long as a ring; a ring is then the
// end of one block and the start of the next, whose lowest are kept from
// either side (van Herk and Gil-Werman). Selects rather than branches: which
// of two values is lower is a coin toss.
std::vector<bool> ringBests(const Swarm& swarm) {
    const int popSize = swarm.popSize();
    const int half = swarm.nbrSize / 2;
    const int width = 2 * half + 1;
    const int length = popSize + 2 * half;
    std::vector<double> value(static_cast<std::size_t>(length));
    std::vector<int> particle(static_cast<std::size_t>(length));
    for (int k = 0, p = wrapped(1 - half, popSize); k < length; ++k) {
        particle[k] = p;
        value[k] = swarm.pBestVal(p);
        p = p == popSize ? 1 : p + 1;
    }
    // fromStart[k]: the lowest from k's block start to k; toEnd[k]: from k to
    // its block's end; either the earliest on a tie.
    std::vector<int> fromStart(static_cast<std::size_t>(length));
    std::vector<int> toEnd(static_cast<std::size_t>(length));
    for (int blockStart = 0; blockStart < length; blockStart += width) {
        const int blockEnd = std::min(blockStart + width, length);
        // The lowest so far is carried along rather than read back, so one
        // element need not wait for the load of the last one's.
        int lowest = blockStart;
        double lowestValue = value[blockStart];
        for (int k = blockStart; k < blockEnd; ++k) {
            const bool lower = value[k] < lowestValue;
            lowest = lower ? k : lowest;
            lowestValue = lower ? value[k] : lowestValue;
            fromStart[k] = lowest;
        }
        lowest = blockEnd - 1;
        lowestValue = value[lowest];
        for (int k = blockEnd - 1; k >= blockStart; --k) {
            const bool notHigher = value[k] <= lowestValue;
            lowest = notHigher ? k : lowest;
            lowestValue = notHigher ? value[k] : lowestValue;
            toEnd[k] = lowest;
        }
    }
    std::vector<bool> best(static_cast<std::size_t>(popSize) + 1, false);
    for (int start = 0; start < popSize; ++start) {
        const int early = toEnd[start];
        const int late = fromStart[start + width - 1];
        best[particle[value[late] < value[early] ? late : early]] = true;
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
