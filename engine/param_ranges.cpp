/*
 * Tests a parameter set one field at a time and returns at the first failure, pairing the member
 * with the value that failed, so a set with several bad fields reports just the earliest.
 */
#include "engine/param_ranges.h"

#include <cmath>

#include "engine/benchmarks.h"

namespace corvane {

namespace {

bool within(int value, WholeRange range) { return value >= range.low && value <= range.high; }

// Compared as a float so that a typed 1E+30 itself is accepted.
bool isLimitedPositive(float value) {
    return std::isfinite(value) && value > 0.0F && value <= kLargestLimit;
}

}  // namespace

std::optional<RangeViolation> checkRanges(const SwarmParams& params) {
    const int popSize = params.popSize;
    if (!within(popSize, kPopSizeRange)) {
        return RangeViolation{&SwarmParams::popSize, popSize};
    }
    const int dimension = runDimension(params);
    if (!within(dimension, kDimensionRange)) {
        return RangeViolation{&SwarmParams::dimension, dimension};
    }
    // Zero and negative weights pass; only NaN and the infinities are refused.
    if (!std::isfinite(params.inertiaW)) {
        return RangeViolation{&SwarmParams::inertiaW, params.inertiaW};
    }
    if (!isLimitedPositive(params.maxV)) {
        return RangeViolation{&SwarmParams::maxV, params.maxV};
    }
    if (!within(params.maxIter, kMaxIterRange)) {
        return RangeViolation{&SwarmParams::maxIter, int{params.maxIter}};
    }
    if (!isLimitedPositive(params.maxP)) {
        return RangeViolation{&SwarmParams::maxP, params.maxP};
    }
    if (!std::isfinite(params.minError)) {
        return RangeViolation{&SwarmParams::minError, params.minError};
    }
    const int gloLoc = params.gloLoc;
    // The sign is tested separately because neighbourhoodSize answers popSize for a negative
    // gloLoc, which would pass. With popSize 20, gloLoc 21 rounds down to 20 and passes, while 22
    // is refused.
    if (gloLoc < 0 || neighbourhoodSize(params) > popSize) {
        return RangeViolation{&SwarmParams::gloLoc, gloLoc};
    }
    return std::nullopt;
}

}  // namespace corvane
