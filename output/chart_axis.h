#pragma once

#include <string>
#include <vector>

#include "output/history_columns.h"

namespace corvane {

// One axis of the history chart: the values at its two ends, whether it is
// logarithmic, and where its labelled ticks go.
struct AxisScale {
    double low = 0.0;
    double high = 1.0;
    bool logarithmic = false;
    std::vector<double> ticks;
    // The ends as the axis measures them (their logarithms on a logarithmic
    // axis, halved on a linear one so the widest range does not overflow),
    // worked out once: a chart asks for thousands of fractions a repaint.
    double lowMeasure = 0.0;
    double highMeasure = 0.5;
    // The power of ten of a linear axis's step (2 for a step of 500).
    int stepExponent = 0;

    // Where a value lies along the axis: 0 at low, 1 at high.
    double fraction(double value) const {
        return (measure(value) - lowMeasure) / (highMeasure - lowMeasure);
    }
    double measure(double value) const;
    friend bool operator==(const AxisScale&, const AxisScale&) = default;
};

// The fitness axis for the values shown: logarithmic, from a power of ten to
// a power of ten, while every one of them is above 0; otherwise linear,
// between multiples of a step of one, two or five times a power of ten.
// Rounded out so that it changes only now and then as a run goes on.
AxisScale fitnessAxis(const ValueRange& shown);

// The generation axis from 0 to span, ticks a round step apart.
AxisScale generationAxis(int span);

// The text of an axis's ticks, all in one form: on a logarithmic axis the
// powers of ten as such (10⁻⁶, 10⁰, 10³, in UTF-8); on a linear one round
// decimals with as many places as the step needs (0.0002, 0.0004), never an
// exponent. Where those would run long (more than six places, or more
// than eight digits before the point) the ticks are written as whole
// multiples of a power of ten, which the axis's name then gives.
struct TickLabels {
    std::vector<std::string> texts;
    int power = 0;  // the texts give the ticks over 10^power
};
TickLabels tickLabels(const AxisScale& axis, char decimalSeparator = '.');

// 10 to the power in UTF-8, its exponent raised: "10⁻⁶".
std::string powerOfTen(int exponent);

}  // namespace corvane
