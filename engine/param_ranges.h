#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "engine/swarm_state.h"

namespace corvane {

// A parameter, named by the member of SwarmParams that holds it.
using ParamMember = std::variant<std::int16_t SwarmParams::*, float SwarmParams::*,
                                 double SwarmParams::*, std::string SwarmParams::*>;

// The value a parameter was found to hold, in its own type.
using ParamValue = std::variant<int, float, double>;

// Inclusive bounds of a whole-number parameter.
struct WholeRange {
    int low;
    int high;
};

inline constexpr WholeRange kPopSizeRange{1, 32766};
inline constexpr WholeRange kDimensionRange{2, 32766};
inline constexpr WholeRange kMaxIterRange{1, 32767};

// The largest velocity or position limit: no sum of the most generations
// leaves the float range below it.
inline constexpr float kLargestLimit = 1e30F;

struct RangeViolation {
    ParamMember param;
    ParamValue value;  // for the dimension, the one a run would use
};

// The first parameter outside the range the engine relies on, in the order
// Set Para. reads them, or nothing when all hold. The dimension is judged
// after the override of the two-dimensional function. The velocity and
// position limits must be greater than 0 and no larger than kLargestLimit,
// the inertia weight and the error threshold finite, and the neighbourhood
// size 0 (the whole swarm) or, rounded down to even, no larger than the
// population.
std::optional<RangeViolation> checkRanges(const SwarmParams& params);

}  // namespace corvane
