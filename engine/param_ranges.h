#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

struct SwarmParams;

// The nine entered parameters, in the order Set Para. reads them.
enum class ParamId {
    popSize,
    dimension,
    inertiaW,
    maxV,
    maxIter,
    maxP,
    minError,
    gloLoc,
    outFile,
};

struct RangeViolation {
    ParamId param;
    std::string message;  // one sentence for the user, naming the field by its label
};

// The first parameter outside the ranges the engine relies on, or nothing
// when all hold. The dimension is judged after the override of the
// two-dimensional function.
std::optional<RangeViolation> checkRanges(const SwarmParams& params);

}  // namespace corvane
