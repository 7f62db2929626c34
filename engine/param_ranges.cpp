#include "engine/param_ranges.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

#include "engine/benchmarks.h"
#include "engine/swarm_state.h"

namespace corvane {

namespace {

struct ParamText {
    std::string_view label;
    std::string_view requirement;
};

constexpr std::string_view kLimitedPositive = "a number greater than 0 and no larger than 1E+30";

// In ParamId order.
constexpr std::array<ParamText, 9> kParamTexts{{
    {"Popu. Size", "a whole number from 1 to 32766"},
    {"Dimension", "a whole number from 2 to 32766"},
    {"Inertia Wei.", "a finite number"},
    {"Max. Vel.", kLimitedPositive},
    {"Max. No. Iter", "a whole number from 1 to 32767"},
    {"Max. Pos.", kLimitedPositive},
    {"Min Error", "a finite number"},
    {"Glo/Loc",
     "0 for the whole swarm, or a neighbourhood size no larger than Popu. Size (an odd size "
     "counts as the even number below it)"},
    {"Output File", "the name of a file"},
}};

const ParamText& textOf(ParamId param) { return kParamTexts[static_cast<std::size_t>(param)]; }

// The largest limit for which no sum of 32767 generations leaves the float
// range. Compared as a float so that a typed 1E+30 itself is accepted.
constexpr float kLargestLimit = 1e30F;

bool isLimitedPositive(float value) {
    return std::isfinite(value) && value > 0.0F && value <= kLargestLimit;
}

template <typename Number>
std::string plainNumber(Number value) {
    if (std::isnan(value)) {
        return "not a number";
    }
    if (std::isinf(value)) {
        return value > 0 ? "infinity" : "minus infinity";
    }
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::general);
    return {buffer.data(), result.ptr};
}

std::string plainNumber(int value) { return std::to_string(value); }

template <typename Number>
RangeViolation violation(ParamId param, Number value) {
    std::string message{paramLabel(param)};
    message += " needs ";
    message += paramRequirement(param);
    message += "; it is ";
    message += plainNumber(value);
    message += '.';
    return {param, std::move(message)};
}

}  // namespace

std::string_view paramLabel(ParamId param) { return textOf(param).label; }

std::string_view paramRequirement(ParamId param) { return textOf(param).requirement; }

std::optional<RangeViolation> checkRanges(const SwarmParams& params) {
    const int popSize = params.popSize;
    if (popSize < 1 || popSize > 32766) {
        return violation(ParamId::popSize, popSize);
    }
    const int dimension = runDimension(params);
    if (dimension < 2 || dimension > 32766) {
        return violation(ParamId::dimension, dimension);
    }
    if (!std::isfinite(params.inertiaW)) {
        return violation(ParamId::inertiaW, params.inertiaW);
    }
    if (!isLimitedPositive(params.maxV)) {
        return violation(ParamId::maxV, params.maxV);
    }
    if (params.maxIter < 1) {
        return violation(ParamId::maxIter, static_cast<int>(params.maxIter));
    }
    if (!isLimitedPositive(params.maxP)) {
        return violation(ParamId::maxP, params.maxP);
    }
    if (!std::isfinite(params.minError)) {
        return violation(ParamId::minError, params.minError);
    }
    const int gloLoc = params.gloLoc;
    if (gloLoc < 0 || 2 * (gloLoc / 2) > popSize) {
        return violation(ParamId::gloLoc, gloLoc);
    }
    return std::nullopt;
}

}  // namespace corvane
