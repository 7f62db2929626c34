/*
 * Checks the colours of the landscape picture: the scale's own colours, the choice between a
 * linear and a logarithmic scale with its ticks, and the pixels painted from a grid. gridOf
 * samples a function into a grid, scaleFor derives a scale from it, and scalePosition or
 * colourLandscape applies that scale. The tests set a grid's finite range after its values and
 * before scaleFor, and again when a value changes. The scale's lightness and its distance from the
 * dots' colours are judged in CIELAB, painted pixels by their channels.
 */
#include "output/landscape_colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace corvane {
namespace {

// l is lightness, from 0 for black to 100 for white; a runs from green to red and b from blue to
// yellow. Equal distances look roughly equally different, which RGB does not offer.
struct Lab {
    double l;
    double a;
    double b;
};

// CIELAB of an sRGB colour, D65 white.
Lab labOf(Rgb colour) {
    // Undoes the sRGB curve, since the weights below hold only for linear light.
    const auto linear = [](std::uint8_t channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double r = linear(colour.r);
    const double g = linear(colour.g);
    const double b = linear(colour.b);
    // Dividing by the white point brings white to about 1 in x, y and z, hence to l = 100 with a
    // and b near 0.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    // A cube root, with a straight line for small t. The two meet at 216/24389, where both give
    // 6/29; at t = 0 the line gives 16/116 and so l = 0.
    const auto f = [](double t) {
        return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
    };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

double distance(const Lab& p, const Lab& q) { return std::hypot(p.l - q.l, p.a - q.a, p.b - q.b); }

TEST(LandscapeColours, LightnessRisesEvenlyAndNoDotsColourIsNear) {
    constexpr int kSamples = 100;
    const double dark = labOf(scaleColour(0.0)).l;
    const double light = labOf(scaleColour(1.0)).l;
    // A nearly flat scale could rise evenly too, so the ends must lie well apart.
    EXPECT_GT(light - dark, 50.0);
    double last = dark;
    for (int k = 1; k <= kSamples; ++k) {
        const double t = static_cast<double>(k) / kSamples;
        const double lightness = labOf(scaleColour(t)).l;
        EXPECT_GT(lightness, last) << "lightness falls at " << t;
        // If the ends were 10 and 90, the sample at t = 0.25 would have to lie within 1.5 of 30.
        EXPECT_NEAR(lightness, dark + t * (light - dark), 1.5) << "uneven at " << t;
        last = lightness;
    }
    // The dots keep their kinds apart on every part of the scale; their dark
    // rims do the rest.
    for (const Rgb dot : {kRed, kYellow, kWhite}) {
        double nearest = 1e9;
        for (int k = 0; k <= kSamples; ++k) {
            nearest = std::min(
                nearest,
                distance(labOf(dot), labOf(scaleColour(static_cast<double>(k) / kSamples))));
        }
        EXPECT_GT(nearest, 20.0) << "dot colour " << int{dot.r} << "," << int{dot.g} << ","
                                 << int{dot.b};
    }
}

// Samples f row by row with the origin in the middle: in a 64 by 48 grid x runs from -32 to 31 and
// y from -24 to 23, and column 32 of row 24 is exactly (0, 0).
LandscapeGrid gridOf(int columns, int rows, double (*f)(double, double)) {
    LandscapeGrid grid{columns, rows, {}, {}};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            grid.values.push_back(f(c - columns / 2.0, r - rows / 2.0));
        }
    }
    grid.finite = finiteRange(grid.values);
    return grid;
}

TEST(LandscapeColours, LogarithmicWhereMostValuesCrowdTheLowEnd) {
    struct Case {
        const char* name;
        double (*f)(double, double);
        bool logarithmic;
    };
    // quartic_walls spans 1e-3 to about 1600 * 1600 = 2.56e6, bowl only 0 to 1600. below_zero has
    // the same walls but a minimum of -5, and a logarithm needs values above zero.
    const Case cases[] = {
        // A steep wall round a valley: nearly all of it would be dark.
        {"quartic_walls", [](double x, double y) { return std::pow(x * x + y * y, 2.0) + 1e-3; },
         true},
        {"bowl", [](double x, double y) { return x * x + y * y; }, false},
        {"ripples", [](double x, double y) { return 2.0 + std::sin(x) * std::cos(y); }, false},
        {"below_zero", [](double x, double y) { return std::pow(x * x + y * y, 2.0) - 5.0; },
         false},
    };
    for (const Case& c : cases) {
        const ColourScale scale = scaleFor(gridOf(64, 48, c.f));
        EXPECT_EQ(scale.logarithmic, c.logarithmic) << c.name;
        ASSERT_FALSE(scale.ticks.empty()) << c.name;
        for (const double tick : scale.ticks) {
            EXPECT_GE(tick, scale.low) << c.name;
            EXPECT_LE(tick, scale.high) << c.name;
            if (scale.logarithmic) {
                // Passes only for powers of ten: 1000 comes back as itself, while 2000 would come
                // back as 1000.
                EXPECT_DOUBLE_EQ(std::pow(10.0, std::round(std::log10(tick))), tick) << c.name;
            }
        }
        EXPECT_EQ(scalePosition(scale, scale.low), 0.0) << c.name;
        EXPECT_EQ(scalePosition(scale, scale.high), 1.0) << c.name;
    }
}

// A logarithmic bar whose values lie within a decade or two still names
// several of them (a large swarm's slice of Sphere: 1100 to 3000).
TEST(LandscapeColours, ALogarithmicBarWithinADecadeNamesSeveralValues) {
    struct Case {
        const char* name;
        double (*f)(double, double);
    };
    // At the far corner x * x + y * y is 1600, so the first case runs from 1100 to 3000, with no
    // power of ten between, and the second to 31100, with only 10000. Two ticks therefore need
    // other values as well.
    const Case cases[] = {
        {"within_one_decade",
         [](double x, double y) {
             return 1100.0 + 1900.0 * std::pow((x * x + y * y) / 1600.0, 2.0);
         }},
        {"within_two_decades",
         [](double x, double y) { return 1100.0 + 3e4 * std::pow((x * x + y * y) / 1600.0, 2.0); }},
    };
    for (const Case& c : cases) {
        const ColourScale scale = scaleFor(gridOf(64, 48, c.f));
        ASSERT_TRUE(scale.logarithmic) << c.name;
        EXPECT_GE(scale.ticks.size(), 2U) << c.name;
        for (const double tick : scale.ticks) {
            EXPECT_GE(tick, scale.low) << c.name;
            EXPECT_LE(tick, scale.high) << c.name;
        }
    }
}

TEST(LandscapeColours, NotANumberTakesTheDarkEnd) {
    // On a logarithmic scale, whose steps are read from a value's bits.
    LandscapeGrid grid =
        gridOf(64, 48, [](double x, double y) { return std::pow(x * x + y * y, 2.0) + 1e-3; });
    const auto at = [&grid](int c, int r) {
        return static_cast<std::size_t>(r) * static_cast<std::size_t>(grid.columns) +
               static_cast<std::size_t>(c);
    };
    // The valley's floor lies below the scale's low end, with no level near.
    grid.values[at(32, 24)] = std::numeric_limits<double>::quiet_NaN();
    // The replaced point held the least value, so the range has to be read anew.
    grid.finite = finiteRange(grid.values);
    const ColourScale scale = scaleFor(grid);
    ASSERT_TRUE(scale.logarithmic);
    // This neighbour holds 1.001. Below the low end it takes the darkest colour, which is what the
    // not-a-number's pixel is compared with.
    ASSERT_LT(grid.value(31, 24), scale.low);
    std::vector<std::uint32_t> pixels(grid.values.size());
    colourLandscape(grid, scale, 1, pixels, Parallelism{.threads = 1});
    EXPECT_EQ(pixels[at(32, 24)], pixels[at(31, 24)]);
}

TEST(LandscapeColours, ContourLinesRunWhereALevelIsCrossed) {
    // A ramp along x from 0 to 10: levels at round values cross it.
    LandscapeGrid grid{101, 3, {}, {}};
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.columns; ++c) {
            grid.values.push_back((c + 0.5) / 10.0);
        }
    }
    grid.finite = finiteRange(grid.values);
    const ColourScale scale = scaleFor(grid);
    ASSERT_FALSE(scale.logarithmic);
    std::vector<std::uint32_t> pixels(grid.values.size());
    colourLandscape(grid, scale, 1, pixels, Parallelism{.threads = 1});
    // A plain point is the scale's colour within a step's rounding; a point
    // on a line stands out from it.
    const auto apart = [](std::uint32_t pixel, Rgb colour) {
        // The largest difference in any one channel; red is in bits 16 to 23, green in 8 to 15,
        // blue in the lowest eight.
        return std::max({std::abs(static_cast<int>((pixel >> 16U) & 0xffU) - colour.r),
                         std::abs(static_cast<int>((pixel >> 8U) & 0xffU) - colour.g),
                         std::abs(static_cast<int>(pixel & 0xffU) - colour.b)});
    };
    int lines = 0;
    for (int c = 0; c + 1 < grid.columns; ++c) {
        const Rgb plain = scaleColour(scalePosition(scale, grid.value(c, 1)));
        const double step = scale.levels[1] - scale.levels[0];
        // A level lies between two neighbours when their values, counted in steps, have different
        // whole parts. With a step of 1, columns 9 (0.95) and 10 (1.05) give 0 and 1, so the line
        // belongs to column 9. The 1e-9 lets a quotient that rounding left just under a whole
        // number count as having reached it.
        const bool crossed = std::floor(grid.value(c, 1) / step + 1e-9) !=
                             std::floor(grid.value(c + 1, 1) / step + 1e-9);
        const int difference = apart(
            pixels[static_cast<std::size_t>(grid.columns) + static_cast<std::size_t>(c)], plain);
        if (crossed) {
            EXPECT_GT(difference, 20) << "no line at column " << c;
        } else {
            EXPECT_LE(difference, 2) << "a line at column " << c;
        }
        lines += crossed ? 1 : 0;
    }
    // Without this a scale with hardly any levels would pass the loop almost unchecked.
    EXPECT_GE(lines, 5);
    // The same pixels on several threads.
    std::vector<std::uint32_t> shared(grid.values.size());
    colourLandscape(grid, scale, 1, shared, Parallelism{.threads = 3});
    EXPECT_EQ(shared, pixels);
}

}  // namespace
}  // namespace corvane
