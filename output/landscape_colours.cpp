#include "output/landscape_colours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "output/round_ticks.h"

namespace corvane {

namespace {

// Evenly spaced in CIELAB lightness, from 14 to 80.
constexpr std::array<Rgb, 11> kScale{{
    {0, 30, 94},
    {2, 49, 99},
    {3, 67, 109},
    {5, 85, 121},
    {4, 103, 134},
    {5, 122, 146},
    {2, 141, 157},
    {0, 161, 166},
    {4, 182, 170},
    {41, 202, 169},
    {104, 220, 166},
}};

// The scale is logarithmic when half the values lie in this lowest share of
// their span: a steep function (Rosenbrock's walls) would otherwise leave
// all but its corners at the dark end.
constexpr double kSkewedShare = 0.1;
// Values sampled for the median: every this many.
constexpr std::size_t kMedianStride = 16;
// A logarithmic scale shows at most this many decades below its top.
constexpr double kDeepestDecades = 6.0;
// About this many contour lines on a linear scale.
constexpr int kLinearLevels = 12;
// And about this many values named on its bar.
constexpr int kLinearTicks = 5;
// Beyond this many decades a line per decade, below it at 1, 2 and 5.
constexpr double kDecadeLinesFrom = 6.0;

struct Span {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    double median = 0.0;
};

Span spanOf(const LandscapeGrid& grid) {
    Span span;
    std::vector<double> sample;
    sample.reserve(grid.values.size() / kMedianStride + 1);
    for (std::size_t k = 0; k < grid.values.size(); ++k) {
        const double v = grid.values[k];
        if (std::isfinite(v)) {
            span.low = std::min(span.low, v);
            span.high = std::max(span.high, v);
            if (k % kMedianStride == 0) {
                sample.push_back(v);
            }
        }
    }
    if (!sample.empty()) {
        const auto middle = sample.begin() + static_cast<std::ptrdiff_t>(sample.size() / 2);
        std::nth_element(sample.begin(), middle, sample.end());
        span.median = *middle;
    }
    return span;
}

void logarithmicLevels(ColourScale& scale) {
    const double decades = std::log10(scale.high / scale.low);
    const bool everyDecade = decades > kDecadeLinesFrom;
    const auto first = static_cast<int>(std::floor(std::log10(scale.low)));
    const auto last = static_cast<int>(std::ceil(std::log10(scale.high)));
    for (int k = first; k <= last; ++k) {
        const double decade = std::pow(10.0, k);
        for (const double mantissa : {1.0, 2.0, 5.0}) {
            const double level = mantissa * decade;
            if (level < scale.low || level > scale.high || (everyDecade && mantissa != 1.0)) {
                continue;
            }
            scale.levels.push_back(level);
            if (mantissa == 1.0) {
                scale.ticks.push_back(level);
            }
        }
    }
}

void linearLevels(ColourScale& scale) {
    scale.levels = roundTicks(scale.low, scale.high, kLinearLevels);
    scale.ticks = roundTicks(scale.low, scale.high, kLinearTicks);
}

// The index of the band between levels a value falls in.
int bandOf(const std::vector<double>& levels, double value) {
    return static_cast<int>(std::upper_bound(levels.begin(), levels.end(), value) - levels.begin());
}

std::uint32_t packed(Rgb colour) {
    return 0xff000000U | (std::uint32_t{colour.r} << 16U) | (std::uint32_t{colour.g} << 8U) |
           std::uint32_t{colour.b};
}

std::uint8_t toward(std::uint8_t from, std::uint8_t to, double share) {
    return static_cast<std::uint8_t>(std::lround(from + (to - from) * share));
}

// A contour line over a colour: a lighter line on the dark half, a darker
// one on the light half.
Rgb lineOver(Rgb colour, double position) {
    constexpr double kShare = 0.45;
    const std::uint8_t end = position < 0.5 ? 255 : 0;
    return {toward(colour.r, end, kShare), toward(colour.g, end, kShare),
            toward(colour.b, end, kShare)};
}

}  // namespace

ColourScale scaleFor(const LandscapeGrid& grid) {
    ColourScale scale;
    const Span span = spanOf(grid);
    if (!(span.low <= span.high)) {
        return scale;
    }
    const double floor = span.high * std::pow(10.0, -kDeepestDecades);
    scale.logarithmic = span.low >= 0.0 && span.high > 0.0 &&
                        span.median - span.low < kSkewedShare * (span.high - span.low);
    if (scale.logarithmic) {
        scale.low = std::max(span.low, floor);
        scale.high = span.high;
        logarithmicLevels(scale);
        return scale;
    }
    scale.low = span.low;
    scale.high = span.high > span.low ? span.high : span.low + 1.0;
    linearLevels(scale);
    return scale;
}

double scalePosition(const ColourScale& scale, double value) {
    double t = 0.0;
    if (scale.logarithmic) {
        t = std::log(std::max(value, scale.low) / scale.low) / std::log(scale.high / scale.low);
    } else {
        t = (value - scale.low) / (scale.high - scale.low);
    }
    return std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 1.0;
}

Rgb scaleColour(double position) {
    const double at = std::clamp(position, 0.0, 1.0) * (kScale.size() - 1);
    const auto below = std::min(static_cast<std::size_t>(at), kScale.size() - 2);
    const double share = at - static_cast<double>(below);
    const Rgb& a = kScale[below];
    const Rgb& b = kScale[below + 1];
    return {toward(a.r, b.r, share), toward(a.g, b.g, share), toward(a.b, b.b, share)};
}

void colourLandscape(const LandscapeGrid& grid, const ColourScale& scale, int lineWidth,
                     std::span<std::uint32_t> pixels, const Parallelism& parallelism) {
    const int columns = grid.columns;
    const int rows = grid.rows;
    const int width = std::max(lineWidth, 1);
    const auto at = [columns](int c, int r) {
        return static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) +
               static_cast<std::size_t>(c);
    };
    // Each cell's band first, so a line is where the band changes within
    // lineWidth cells to the right or below.
    std::vector<int> bands(grid.values.size());
    const auto bandRows = [&](ParticleRange part) {
        for (int r = part.first - 1; r < part.last; ++r) {
            for (int c = 0; c < columns; ++c) {
                bands[at(c, r)] = bandOf(scale.levels, grid.values[at(c, r)]);
            }
        }
    };
    const auto colourRows = [&](ParticleRange part) {
        for (int r = part.first - 1; r < part.last; ++r) {
            const int below = std::min(r + width, rows - 1);
            for (int c = 0; c < columns; ++c) {
                const double position = scalePosition(scale, grid.values[at(c, r)]);
                const Rgb colour = scaleColour(position);
                const int band = bands[at(c, r)];
                const int right = std::min(c + width, columns - 1);
                const bool line = bands[at(right, r)] != band || bands[at(c, below)] != band;
                pixels[at(c, r)] = packed(line ? lineOver(colour, position) : colour);
            }
        }
    };
    const int parts = std::min(threadCount(parallelism), rows);
    if (parts <= 1) {
        bandRows({1, rows});
        colourRows({1, rows});
        return;
    }
    forEachPartInTwoPhases(
        parallelism, parts, [&](int part) { bandRows(partOf(rows, parts, part)); }, [] {},
        [&](int part) { colourRows(partOf(rows, parts, part)); });
}

}  // namespace corvane
