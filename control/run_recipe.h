#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "control/entry_fields.h"
#include "engine/swarm_state.h"

namespace corvane {

// Everything a run was started from, so that it can be started again bit for
// bit: the field texts as Set Para. read them, the function and the seed.
struct RunRecipe {
    std::array<std::string, kEntryFields.size()> fieldTexts;  // in kEntryFields order
    SwarmParams params;  // what Set Para. read from them, funType included
    std::uint64_t seed = 0;
};

// A seed for a Run that was given none: the clock's nanoseconds, so two Runs
// a moment apart still scatter differently.
std::uint64_t clockSeed();

}  // namespace corvane
