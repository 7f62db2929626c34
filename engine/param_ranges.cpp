#include "engine/param_ranges.h"

#include <array>
#include <charconv>
#include <cmath>

#include "engine/benchmarks.h"
#include "engine/swarm_state.h"

namespace corvane {

namespace {

constexpr int kLargestCount = 32766;  // counters step one past the last value
constexpr int kLargestIter = 32767;
// Keeps 32767 generations of sums finite; as a float, so a typed 1E+30 passes.
constexpr float kLargestMagnitude = 1e30F;

struct ParamInfo {
    std::string_view label;
    std::string_view requirement;
};

constexpr std::array<ParamInfo, 9> kParamInfo{{
    {"Popu. Size", "a whole number from 1 to 32766"},
    {"Dimension", "a whole number from 2 to 32766"},
    {"Inertia Wei.", "a finite number"},
    {"Max. Vel.", "a number greater than 0 and no larger than 1E+30"},
    {"Max. No. Iter", "a whole number from 1 to 32767"},
    {"Max. Pos.", "a number greater than 0 and no larger than 1E+30"},
    {"Min Error", "a finite number"},
    {"Glo/Loc", "0 (global) or a neighbourhood size no larger than Popu. Size"},
    {"Output File", "the name of a results file"},
}};

const ParamInfo& info(ParamId param) { return kParamInfo[static_cast<std::size_t>(param)]; }

template <typename T>
std::string valueText(T value) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return {buffer.data(), result.ptr};
}

template <typename T>
RangeViolation violation(ParamId param, T value) {
    return {param, std::string(info(param).label) + " needs " +
                       std::string(info(param).requirement) + "; it is " + valueText(value) + "."};
}

bool positiveMagnitude(float value) {
    return std::isfinite(value) && value > 0.0F && value <= kLargestMagnitude;
}

int effectiveDimension(const SwarmParams& params) {
    return params.funType == static_cast<std::int16_t>(FunctionCode::schafferF6) ? 2
                                                                                 : params.dimension;
}

}  // namespace

std::string_view paramLabel(ParamId param) { return info(param).label; }

std::string_view paramRequirement(ParamId param) { return info(param).requirement; }

std::optional<RangeViolation> checkRanges(const SwarmParams& params) {
    if (params.popSize < 1 || params.popSize > kLargestCount) {
        return violation(ParamId::popSize, params.popSize);
    }
    const int dimension = effectiveDimension(params);
    if (dimension < 2 || dimension > kLargestCount) {
        return violation(ParamId::dimension, params.dimension);
    }
    if (!std::isfinite(params.inertiaW)) {
        return violation(ParamId::inertiaW, params.inertiaW);
    }
    if (!positiveMagnitude(params.maxV)) {
        return violation(ParamId::maxV, params.maxV);
    }
    if (params.maxIter < 1 || params.maxIter > kLargestIter) {
        return violation(ParamId::maxIter, params.maxIter);
    }
    if (!positiveMagnitude(params.maxP)) {
        return violation(ParamId::maxP, params.maxP);
    }
    if (!std::isfinite(params.minError)) {
        return violation(ParamId::minError, params.minError);
    }
    if (params.gloLoc < 0 || 2 * (params.gloLoc / 2) > params.popSize) {
        return violation(ParamId::gloLoc, params.gloLoc);
    }
    return std::nullopt;
}

}  // namespace corvane
