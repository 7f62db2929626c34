#pragma once

#include "engine/random_source.h"

namespace corvane {

// The real generator; a run repeats when it is given the same seed at Run.
using FixedSeedRandom = Xoshiro128Plus;

}  // namespace corvane
