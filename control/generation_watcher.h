#pragma once

#include "output/landscape_dots.h"

namespace corvane {

struct GenerationSummary;
struct SwarmParams;

// Hears every generation as it is shown, on the controller's thread, with
// the dots it left: gathered by the job that computed it, off the
// controller's thread, since a large swarm's rows cost that thread a tick's
// slack in cache misses.
class GenerationWatcher {
public:
    virtual ~GenerationWatcher() = default;
    virtual void generationShown(const SwarmParams& params, LandscapeDots dots, int generation,
                                 const GenerationSummary& summary) = 0;
};

}  // namespace corvane
