#include "output/landscape_colours.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <tuple>
#include <utility>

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
// its valley and all but its corners at the dark end.
constexpr double kSkewedShare = 0.25;
// About this many values are sampled for the median.
constexpr std::size_t kMedianSample = 4099;
// A logarithmic scale shows at most this many decades below its top.
constexpr double kDeepestDecades = 6.0;
// About this many contour lines on a linear scale.
constexpr int kLinearLevels = 12;
// And about this many values named on its bar.
constexpr int kLinearTicks = 6;
// Beyond this many decades a line per decade, below it at 1, 2 and 5.
constexpr double kDecadeLinesFrom = 6.0;

struct Span {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    double median = 0.0;
};

// The least and the greatest value; not a number takes no part, as a
// comparison with it is false.
std::pair<double, double> extremes(std::span<const double> values) {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (const double v : values) {
        low = v < low ? v : low;
        high = v > high ? v : high;
    }
    return {low, high};
}

Span spanOf(const LandscapeGrid& grid) {
    Span span;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    std::tie(span.low, span.high) = extremes(grid.values);
    // A value beyond a double takes no part either; rare enough to look again.
    if (std::abs(span.low) == kInfinity || std::abs(span.high) == kInfinity) {
        span = {};
        for (const double v : grid.values) {
            if (std::abs(v) < kInfinity) {
                span.low = std::min(span.low, v);
                span.high = std::max(span.high, v);
            }
        }
    }
    std::vector<double> sample;
    const std::size_t stride = std::max<std::size_t>(1, grid.values.size() / kMedianSample);
    for (std::size_t k = 0; k < grid.values.size(); k += stride) {
        if (std::abs(grid.values[k]) < kInfinity) {
            sample.push_back(grid.values[k]);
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

// Base-2 logarithms of 1 + k / kMantissaSteps, for a logarithm read from a
// double's bits: close enough for a colour, and a fraction of the library's
// cost at two million points.
constexpr int kMantissaBits = 12;
constexpr int kMantissaSteps = 1 << kMantissaBits;

const std::array<double, kMantissaSteps>& mantissaLogs() {
    static const std::array<double, kMantissaSteps> logs = [] {
        std::array<double, kMantissaSteps> table{};
        for (int k = 0; k < kMantissaSteps; ++k) {
            table[static_cast<std::size_t>(k)] = std::log2(1.0 + (k + 0.5) / kMantissaSteps);
        }
        return table;
    }();
    return logs;
}

// log2 of a positive, normal value, within 2e-4.
double quickLog2(double value, const double* mantissaLog) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto exponent = static_cast<int>((bits >> 52U) & 0x7ffU) - 1023;
    const auto mantissa =
        static_cast<std::size_t>((bits >> (52U - kMantissaBits)) & (kMantissaSteps - 1U));
    return exponent + mantissaLog[mantissa];
}

// The scale in kScaleSteps steps: each step's colour, its colour under a
// contour line, and the band between levels it lies in.
struct StepTable {
    explicit StepTable(const ColourScale& scale)
        : logarithmic(scale.logarithmic),
          low(scale.low),
          logLow(scale.logarithmic ? std::log2(scale.low) : 0.0),
          perStep(kScaleSteps / (scale.logarithmic ? std::log2(scale.high / scale.low)
                                                   : scale.high - scale.low)) {
        std::size_t level = 0;
        for (int k = 0; k < kScaleSteps; ++k) {
            const double position = (k + 0.5) / kScaleSteps;
            const Rgb plain = scaleColour(position);
            colour[static_cast<std::size_t>(k)] = packed(plain);
            line[static_cast<std::size_t>(k)] = packed(lineOver(plain, position));
            while (level < scale.levels.size() && scalePosition(scale, scale.levels[level]) <=
                                                      static_cast<double>(k) / kScaleSteps) {
                ++level;
            }
            band[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(level);
        }
    }

    // Selects rather than branches; not a number goes to the dark end.
    static std::uint16_t clamped(double steps) {
        steps = steps > 0.0 ? steps : 0.0;
        steps = steps < kScaleSteps - 1 ? steps : kScaleSteps - 1;
        return static_cast<std::uint16_t>(steps);
    }
    std::uint16_t linearStep(double value) const { return clamped((value - low) * perStep); }
    std::uint16_t logarithmicStep(double value) const {
        return clamped(value > low ? (quickLog2(value, mantissaLog) - logLow) * perStep : 0.0);
    }

    const double* mantissaLog = mantissaLogs().data();
    bool logarithmic;
    double low;
    double logLow;
    double perStep;
    std::array<std::uint32_t, kScaleSteps> colour{};
    std::array<std::uint32_t, kScaleSteps> line{};
    std::array<std::uint16_t, kScaleSteps> band{};
};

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
                     std::span<std::uint32_t> pixels, std::span<std::uint16_t> bands,
                     const Parallelism& parallelism) {
    const StepTable table(scale);
    const int columns = grid.columns;
    const int rows = grid.rows;
    const int width = std::max(lineWidth, 1);
    const auto at = [columns](int c, int r) {
        return static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) +
               static_cast<std::size_t>(c);
    };
    // Each point's step (kept in its pixel until it is coloured) and band
    // first, so a line is where the band changes within lineWidth points
    // to the right or below.
    const auto stepRows = [&](ParticleRange part) {
        const std::size_t first = at(0, part.first - 1);
        const std::size_t last = at(0, part.last);
        if (table.logarithmic) {
            for (std::size_t k = first; k < last; ++k) {
                pixels[k] = table.logarithmicStep(grid.values[k]);
            }
        } else {
            for (std::size_t k = first; k < last; ++k) {
                pixels[k] = table.linearStep(grid.values[k]);
            }
        }
        for (std::size_t k = first; k < last; ++k) {
            bands[k] = table.band[pixels[k]];
        }
    };
    const auto colourRows = [&](ParticleRange part) {
        for (int r = part.first - 1; r < part.last; ++r) {
            const std::uint16_t* row = &bands[at(0, r)];
            const std::uint16_t* below = &bands[at(0, std::min(r + width, rows - 1))];
            std::uint32_t* out = &pixels[at(0, r)];
            const int inside = std::max(columns - width, 0);
            const auto colour = [&](int c, int right) {
                const bool line = row[right] != row[c] || below[c] != row[c];
                out[c] = line ? table.line[out[c]] : table.colour[out[c]];
            };
            for (int c = 0; c < inside; ++c) {
                colour(c, c + width);
            }
            for (int c = inside; c < columns; ++c) {
                colour(c, columns - 1);
            }
        }
    };
    const int parts = std::min(threadCount(parallelism), rows);
    if (parts <= 1) {
        stepRows({1, rows});
        colourRows({1, rows});
        return;
    }
    forEachPartInTwoPhases(
        parallelism, parts, [&](int part) { stepRows(partOf(rows, parts, part)); }, [] {},
        [&](int part) { colourRows(partOf(rows, parts, part)); });
}

}  // namespace corvane
