#pragma once

// The fixed runs the pinned engine digests are made of: their seeds and
// swarm sizes, the rest at the window's defaults. The benchmarks run the
// same, so they read them from here; nothing here may change without new
// digests.

#include <cstdint>

#include "engine/benchmarks.h"
#include "engine/swarm_state.h"
#include "tests/support/swarm_params.h"

namespace corvane {

// The seeds of a run's scatter and of its generations.
inline constexpr std::uint64_t kScatterSeed = 20240611;
inline constexpr std::uint64_t kGenerationSeed = kScatterSeed + 1;

struct Workload {
    int popSize;
    int dimension;
};

// The window's defaults apart from size, topology and function, and run to
// the generation limit.
inline SwarmParams workloadParams(Workload workload, std::int16_t gloLoc, FunctionCode function) {
    SwarmParams params = windowDefaults(function);
    params.popSize = static_cast<std::int16_t>(workload.popSize);
    params.dimension = static_cast<std::int16_t>(workload.dimension);
    params.minError = 0.0;
    params.gloLoc = gloLoc;
    return params;
}

}  // namespace corvane
