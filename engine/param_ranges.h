#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// The label beside the parameter's entry field, e.g. "Popu. Size".
std::string_view paramLabel(ParamId param);

// What the parameter must be, completing "<label> needs ...", e.g. "a whole
// number from 1 to 32766". Conversion and range messages both use it.
std::string_view paramRequirement(ParamId param);

struct RangeViolation {
    ParamId param;
    std::string message;  // "<label> needs <requirement>; it is <value>."
};

// The first parameter outside the ranges the engine relies on, or nothing
// when all hold. The dimension is judged after the override of the
// two-dimensional function.
std::optional<RangeViolation> checkRanges(const SwarmParams& params);

}  // namespace corvane
