#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "control/entry_fields.h"
#include "engine/benchmarks.h"

namespace corvane {

// Everything a run was started from, so that it can be started again bit for
// bit: the field texts as Set Para. read them, the function and the seed.
struct RunRecipe {
    std::array<std::string, kEntryFields.size()> fieldTexts;  // in kEntryFields order
    FunctionCode function = FunctionCode::none;
    std::uint64_t seed = 0;
    friend bool operator==(const RunRecipe&, const RunRecipe&) = default;
};

// A seed for a Run that was given none: the clock's nanoseconds, so two Runs
// a moment apart still scatter differently.
std::uint64_t clockSeed();

}  // namespace corvane
