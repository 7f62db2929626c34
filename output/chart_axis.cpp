#include "output/chart_axis.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace corvane {

namespace {

// About this many ticks along an axis, never more than twice as many.
constexpr double kTicksWanted = 5.0;
constexpr int kMostDecadeTicks = 8;
constexpr std::size_t kMostTicks = 11;

// One, two or five times a power of ten, the nearest to width (on a
// logarithmic view, as the usual round chart steps are chosen).
double roundStep(double width) {
    // A width below the smallest normal double would round to a step of 0.
    width = std::max(width, std::numeric_limits<double>::min());
    const double decade = std::pow(10.0, std::floor(std::log10(width)));
    const double mantissa = width / decade;
    if (mantissa < 1.5) {
        return decade;
    }
    if (mantissa < 3.0) {
        return 2.0 * decade;
    }
    return mantissa < 7.0 ? 5.0 * decade : 10.0 * decade;
}

AxisScale linearAxis(double low, double high) {
    if (low == high) {
        const double pad = low == 0.0 ? 1.0 : std::abs(low) / 2.0;
        low -= pad;
        high += pad;
    }
    // Halves first: the width of the widest finite range overflows.
    const double width = 2.0 * (high / 2.0 - low / 2.0);
    const double step =
        roundStep(std::min(width, std::numeric_limits<double>::max()) / kTicksWanted);
    AxisScale axis;
    const double first = std::floor(low / step);
    const double last = std::ceil(high / step);
    axis.low = std::max(first * step, -std::numeric_limits<double>::max());
    axis.high = std::min(last * step, std::numeric_limits<double>::max());
    for (double k = first; k <= last && axis.ticks.size() < kMostTicks; k += 1.0) {
        axis.ticks.push_back(std::clamp(k * step, axis.low, axis.high));
    }
    axis.lowMeasure = axis.measure(axis.low);
    axis.highMeasure = axis.measure(axis.high);
    return axis;
}

AxisScale logarithmicAxis(double low, double high) {
    // Powers of ten that a double holds, above 0 and finite.
    constexpr double kLowestExponent = -323.0;
    constexpr double kHighestExponent = 308.0;
    double lowExponent = std::max(std::floor(std::log10(low)), kLowestExponent);
    double highExponent = std::min(std::ceil(std::log10(high)), kHighestExponent);
    if (highExponent <= lowExponent) {
        // One decade at least, within the doubles.
        lowExponent = std::min(lowExponent, kHighestExponent - 1.0);
        highExponent = lowExponent + 1.0;
    }
    const double stride = std::ceil((highExponent - lowExponent) / kMostDecadeTicks);
    AxisScale axis;
    axis.logarithmic = true;
    axis.low = std::pow(10.0, lowExponent);
    axis.high = std::pow(10.0, highExponent);
    for (double exponent = lowExponent; exponent <= highExponent; exponent += stride) {
        axis.ticks.push_back(std::pow(10.0, exponent));
    }
    axis.lowMeasure = lowExponent;
    axis.highMeasure = highExponent;
    return axis;
}

}  // namespace

double AxisScale::measure(double value) const {
    return logarithmic ? std::log10(value) : value / 2.0;
}

AxisScale fitnessAxis(const ValueRange& shown) {
    if (!shown.filled) {
        return linearAxis(0.0, 1.0);
    }
    return shown.low > 0.0 ? logarithmicAxis(shown.low, shown.high)
                           : linearAxis(shown.low, shown.high);
}

AxisScale generationAxis(int span) { return linearAxis(0.0, std::max(span, 1)); }

}  // namespace corvane
