#pragma once

namespace corvane {

class Swarm;
struct GenerationSummary;
struct SwarmParams;

// Hears every generation as it is shown, on the controller's thread, while
// the swarm is still the one the generation left: the next is handed to
// the engine only once this returns. What it keeps, it copies.
class GenerationWatcher {
public:
    virtual ~GenerationWatcher() = default;
    virtual void generationShown(const SwarmParams& params, const Swarm& swarm, int generation,
                                 const GenerationSummary& summary) = 0;
};

}  // namespace corvane
