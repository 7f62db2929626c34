#include "output/chart_axis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <string_view>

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
    // A step of one, two or five times 10^e: e, whatever log10 rounds to.
    axis.stepExponent = static_cast<int>(std::floor(std::log10(step) + 1e-9));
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

constexpr int kMostPlaces = 6;
constexpr int kMostDigits = 8;

// The value with `places` decimals, '.' as the separator; never "-0".
std::string fixed(double value, int places, char separator) {
    std::array<char, 512> text{};
    std::snprintf(text.data(), text.size(), "%.*f", places, value);
    std::string out(text.data());
    if (out.find_first_not_of("-0.") == std::string::npos && out.front() == '-') {
        out.erase(0, 1);
    }
    std::replace(out.begin(), out.end(), '.', separator);
    return out;
}

std::vector<std::string> linearTexts(const AxisScale& axis, char separator, int& power) {
    const double largest = std::max(std::abs(axis.low), std::abs(axis.high));
    const int digits = largest >= 1.0 ? static_cast<int>(std::floor(std::log10(largest))) + 1 : 1;
    const int places = std::max(0, -axis.stepExponent);
    power = places > kMostPlaces || digits > kMostDigits ? axis.stepExponent : 0;
    const double unit = std::pow(10.0, power);
    std::vector<std::string> texts;
    for (const double tick : axis.ticks) {
        texts.push_back(power != 0 ? fixed(tick / unit, 0, separator)
                                   : fixed(tick, places, separator));
    }
    return texts;
}

}  // namespace

std::string powerOfTen(int exponent) {
    constexpr std::string_view kRaised[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    std::string digits = std::to_string(std::abs(exponent));
    std::string text = exponent < 0 ? "10⁻" : "10";
    for (const char digit : digits) {
        text += kRaised[static_cast<std::size_t>(digit - '0')];
    }
    return text;
}

TickLabels tickLabels(const AxisScale& axis, char decimalSeparator) {
    TickLabels labels;
    if (!axis.logarithmic) {
        labels.texts = linearTexts(axis, decimalSeparator, labels.power);
        return labels;
    }
    for (const double tick : axis.ticks) {
        labels.texts.push_back(powerOfTen(static_cast<int>(std::lround(std::log10(tick)))));
    }
    return labels;
}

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
