#include "output/landscape_colours.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/vector_clones.h"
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

Span spanOf(const LandscapeGrid& grid) {
    Span span{grid.finite.low, grid.finite.high};
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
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
    // Within a decade or two the powers of ten would name one value or none.
    if (scale.ticks.size() < 2) {
        scale.ticks = scale.levels.size() >= 3 ? scale.levels
                                               : roundTicks(scale.low, scale.high, kLinearTicks);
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

// log2 of a positive, normal value, within 2e-4. The exponent becomes a
// double by its bits (2^52 + e less 2^52 + 1023, exactly e - 1023) rather
// than by a conversion, so that vectors of four take it.
double quickLog2(double value, const double* mantissaLog) {
    constexpr std::uint64_t kExponentMask = 0x7ff;
    constexpr auto kTwoTo52 = std::uint64_t{0x433} << 52U;
    constexpr double kBias = 0x1p52 + 1023.0;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const double exponent =
        std::bit_cast<double>(((bits >> 52U) & kExponentMask) | kTwoTo52) - kBias;
    const auto mantissa =
        static_cast<std::size_t>((bits >> (52U - kMantissaBits)) & (kMantissaSteps - 1U));
    return exponent + mantissaLog[mantissa];
}

// The scale in kScaleSteps steps: each step's colour, plain and under a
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
            const auto at = static_cast<std::size_t>(k);
            paint[at] = packed(plain);
            paint[at + kScaleSteps] = packed(lineOver(plain, position));
            while (level < scale.levels.size() && scalePosition(scale, scale.levels[level]) <=
                                                      static_cast<double>(k) / kScaleSteps) {
                ++level;
            }
            band[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(level);
        }
    }

    const double* mantissaLog = mantissaLogs().data();
    bool logarithmic;
    double low;
    double logLow;
    double perStep;
    // A step's plain colour, then kScaleSteps on, its colour under a line.
    std::array<std::uint32_t, std::size_t{2} * kScaleSteps> paint{};
    std::array<std::uint16_t, kScaleSteps> band{};
};

// A place in the paint this far left of kScaleSteps is under a line.
constexpr unsigned kLineShift = std::countr_zero(static_cast<unsigned>(kScaleSteps));
static_assert(1U << kLineShift == kScaleSteps);

// Selects rather than branches, so a row goes in vectors; not a number
// goes to the dark end.
std::uint16_t clamped(double steps) {
    steps = steps > 0.0 ? steps : 0.0;
    steps = steps < kScaleSteps - 1 ? steps : kScaleSteps - 1;
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(steps));
}

CORVANE_VECTOR_CLONES void linearSteps(std::span<const double> values, const StepTable& table,
                                       std::uint16_t* steps) {
    const double low = table.low;
    const double perStep = table.perStep;
    for (std::size_t k = 0; k < values.size(); ++k) {
        steps[k] = clamped((values[k] - low) * perStep);
    }
}

CORVANE_VECTOR_CLONES void logarithmicSteps(std::span<const double> values, const StepTable& table,
                                            std::uint16_t* steps) {
    const double* mantissaLog = table.mantissaLog;
    const double low = table.low;
    const double logLow = table.logLow;
    const double perStep = table.perStep;
    for (std::size_t k = 0; k < values.size(); ++k) {
        // Taken for every value, the ones at or below low too, so that the
        // loop has no branch; their steps are then dropped.
        const double v = values[k];
        const double above = (quickLog2(v, mantissaLog) - logLow) * perStep;
        steps[k] = clamped(v > low ? above : 0.0);
    }
}

// The rows a part of the picture has stepped but not yet coloured: a row
// is coloured once the row lineWidth below it has its bands, and then its
// place is taken by the next. Each part keeps its own, so no part waits
// for another.
class RowWindow {
public:
    RowWindow(int columns, int depth)
        : columns_(static_cast<std::size_t>(columns)),
          depth_(depth),
          steps_(columns_ * static_cast<std::size_t>(depth)),
          bands_(columns_ * static_cast<std::size_t>(depth)),
          places_(columns_) {}

    std::uint16_t* steps(int row) { return &steps_[slot(row)]; }
    std::uint16_t* bands(int row) { return &bands_[slot(row)]; }
    // Scratch for the row being coloured.
    std::uint16_t* places() { return places_.data(); }

private:
    std::size_t slot(int row) const { return static_cast<std::size_t>(row % depth_) * columns_; }

    std::size_t columns_;
    int depth_;
    std::vector<std::uint16_t> steps_;
    std::vector<std::uint16_t> bands_;
    std::vector<std::uint16_t> places_;
};

void stepRow(const LandscapeGrid& grid, const StepTable& table, int row, RowWindow& window) {
    const auto columns = static_cast<std::size_t>(grid.columns);
    const std::span<const double> values{
        grid.values.data() + static_cast<std::size_t>(row) * columns, columns};
    std::uint16_t* steps = window.steps(row);
    if (table.logarithmic) {
        logarithmicSteps(values, table, steps);
    } else {
        linearSteps(values, table, steps);
    }
    std::uint16_t* bands = window.bands(row);
    const std::uint16_t* band = table.band.data();
    for (std::size_t k = 0; k < columns; ++k) {
        bands[k] = band[steps[k]];
    }
}

void paintRow(const StepTable& table, const std::uint16_t* places, int columns,
              std::uint32_t* out) {
    const std::uint32_t* paint = table.paint.data();
    for (int c = 0; c < columns; ++c) {
        out[c] = paint[places[c]];
    }
}

// Each point's place in the paint: its step, kScaleSteps on where a line
// runs, that is where the band changes within width points to the right or
// below. Near the right and bottom edges the last column or row stands in.
CORVANE_VECTOR_CLONES void paintPlaces(int columns, int width, const std::uint16_t* steps,
                                       const std::uint16_t* row, const std::uint16_t* below,
                                       std::uint16_t* places) {
    const int inside = std::max(columns - width, 0);
    // Without a branch, so that a row goes in vectors.
    const auto place = [&](int c, int right) {
        const unsigned line =
            static_cast<unsigned>(row[right] != row[c]) | static_cast<unsigned>(below[c] != row[c]);
        places[c] = static_cast<std::uint16_t>(steps[c] | (line << kLineShift));
    };
    for (int c = 0; c < inside; ++c) {
        place(c, c + width);
    }
    for (int c = inside; c < columns; ++c) {
        place(c, columns - 1);
    }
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
    const StepTable table(scale);
    const int columns = grid.columns;
    const int rows = grid.rows;
    const int width = std::max(lineWidth, 1);
    const auto colourRows = [&](ParticleRange part) {
        RowWindow window(columns, std::min(width, rows) + 1);
        int stepped = part.first - 1;
        for (int r = part.first - 1; r < part.last; ++r) {
            const int below = std::min(r + width, rows - 1);
            for (; stepped <= below; ++stepped) {
                stepRow(grid, table, stepped, window);
            }
            std::uint16_t* places = window.places();
            paintPlaces(columns, width, window.steps(r), window.bands(r), window.bands(below),
                        places);
            paintRow(table, places, columns,
                     &pixels[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns)]);
        }
    };
    const int parts = std::min(threadCount(parallelism), rows);
    if (parts <= 1) {
        colourRows({1, rows});
        return;
    }
    forEachPart(parallelism, parts, [&](int part) { colourRows(partOf(rows, parts, part)); });
}

}  // namespace corvane
