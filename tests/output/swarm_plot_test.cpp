#include "output/swarm_plot.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace corvane {
namespace {

using Dot = SurfaceDot;

// Stands in for the real surface and keeps copies of what it is given, in order of arrival. It
// filters nothing, so a dot the plot should have dropped shows up in the comparison.
class RecordingSurface : public PlotSurface {
public:
    RecordingSurface(float width, float height) : width(width), height(height) {}
    float innerWidth() const override { return width; }
    float innerHeight() const override { return height; }
    void setBackground(Rgb colour) override { backgrounds.push_back(colour); }
    void setPoints(std::span<const SurfaceDot> batch) override {
        // Appends instead of replacing, because one draw may arrive as several batches and the
        // tests compare the whole sequence. The dots are copied since a span does not own them.
        dots.insert(dots.end(), batch.begin(), batch.end());
    }

    // Not const, so that a test can resize the surface between two draws.
    float width;
    float height;
    std::vector<Rgb> backgrounds;
    std::vector<Dot> dots;
};

// Lets a test write its dots as a braced list. The list's array lives only until the calling
// statement ends, so this relies on the plot being finished with the dots when draw returns.
void draw(SwarmPlot& plot, std::initializer_list<PlotDot> dots) {
    plot.draw({dots.begin(), dots.size()});
}

TEST(SwarmPlot, MapsEachAxisWithFloor) {
    struct Case {
        float coordinate;
        float maxP;
        float extent;
        std::optional<float> expected;  // nothing: off the surface
    };
    const Case cases[] = {
        {0.0F, 100.0F, 800.0F, 400.0F},
        {10.0F, 100.0F, 800.0F, 800.0F},
        {-10.0F, 100.0F, 800.0F, 0.0F},
        {2.5F, 100.0F, 800.0F, 500.0F},
        {0.75F, 10.0F, 20.0F, 17.0F},  // 17.5, not rounded up
        {-1.25F, 10.0F, 20.0F, {}},    // -2.5: floor -3
        {50.0F, 100.0F, 800.0F, {}},   // 2400
        // On a surface of 2^63 twips: up to where a floor is an int64.
        {0.0F, 10.0F, 0x1p63F, 0x1p62F},
        {1.0F, 10.0F, 0x1p63F, {}},  // 2^63
    };
    // Each row runs once per axis, so a mix-up of width and height fails. For 2.5 with maxP 100
    // and extent 800, 5 * 800 * 2.5 / 100 is 100, plus the centre 400 gives 500.
    for (const Case& c : cases) {
        // The other axis spans 2, where 0 maps to 1.
        RecordingSurface asX(c.extent, 2.0F);
        RecordingSurface asY(2.0F, c.extent);
        SwarmPlot plotX(asX);
        SwarmPlot plotY(asY);
        plotX.setScale(c.maxP);
        plotY.setScale(c.maxP);
        draw(plotX, {{c.coordinate, 0.0F, DotKind::particle}});
        draw(plotY, {{0.0F, c.coordinate, DotKind::particle}});
        std::vector<Dot> expectedX;
        std::vector<Dot> expectedY;
        // Without an expected value both lists stay empty, which the comparison then demands of
        // the surface.
        if (c.expected) {
            expectedX.push_back({*c.expected, 1.0F, kRed});
            expectedY.push_back({1.0F, *c.expected, kRed});
        }
        EXPECT_EQ(asX.dots, expectedX) << "x = " << c.coordinate << ", extent " << c.extent;
        EXPECT_EQ(asY.dots, expectedY) << "y = " << c.coordinate << ", extent " << c.extent;
    }
}

TEST(SwarmPlot, DrawsEachKindInItsColour) {
    RecordingSurface surface(800.0F, 600.0F);
    SwarmPlot plot(surface);
    plot.setScale(100.0F);
    draw(plot, {
                   {0.0F, 0.0F, DotKind::erase},
                   {2.5F, -5.0F, DotKind::particle},
                   {-10.0F, 10.0F, DotKind::neighbourhoodBest},
                   {10.0F, -10.0F, DotKind::globalBest},
               });
    // Unequal width and height tell the axes apart: the second dot is 40 * 2.5 + 400 = 500 across
    // and 30 * -5 + 300 = 150 down. Erasing is an ordinary black dot, so it is recorded like the
    // others.
    const std::vector<Dot> expected = {
        {400.0F, 300.0F, kBlack},
        {500.0F, 150.0F, kRed},
        {0.0F, 600.0F, kYellow},
        {800.0F, 0.0F, kWhite},
    };
    EXPECT_EQ(surface.dots, expected);
    EXPECT_TRUE(surface.backgrounds.empty());
}

TEST(SwarmPlot, ClearSetsABlackBackground) {
    RecordingSurface surface(800.0F, 600.0F);
    SwarmPlot plot(surface);
    plot.clear();
    EXPECT_EQ(surface.backgrounds, std::vector<Rgb>{kBlack});
    EXPECT_TRUE(surface.dots.empty());
}

// Points off the surface, and those whose mapping has no integer floor,
// in every kind.
TEST(SwarmPlot, DrawsNothingOffTheSurfaceOrWithoutAFloor) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kHuge = std::numeric_limits<float>::max();
    struct Case {
        const char* what;
        float x;
        float y;
        float maxP;
    };
    // maxP 100 on 800 x 600: the visible window is -10..10 on both axes.
    const Case cases[] = {
        {"right of it (2400)", 50.0F, 0.0F, 100.0F},
        {"left of it", -10.01F, 0.0F, 100.0F},
        {"below it", 0.0F, 10.05F, 100.0F},
        {"above it", 0.0F, -10.01F, 100.0F},
        {"beyond 16 bits", 2000.0F, 0.0F, 100.0F},
        {"NaN x", kNaN, 0.0F, 100.0F},
        {"NaN y", 0.0F, kNaN, 100.0F},
        {"infinite x", kInf, 0.0F, 100.0F},
        {"minus infinite y", 0.0F, -kInf, 100.0F},
        {"largest float", kHuge, 0.0F, 100.0F},
        {"beyond int64 after scaling", 1e30F, 0.0F, 1e-30F},
        {"exactly 2^63", 9223372036854775808.0F, 0.0F, 10.0F},
        {"the smallest int64", -9223372036854775808.0F, 0.0F, 10.0F},
        {"maxP zero, origin (0/0)", 0.0F, 0.0F, 0.0F},
        {"maxP zero, off origin", 1.0F, 1.0F, 0.0F},
    };
    for (const Case& c : cases) {
        RecordingSurface surface(800.0F, 600.0F);
        SwarmPlot plot(surface);
        plot.setScale(c.maxP);
        // The same point goes in as all four kinds, so no kind, erasing included, can bypass the
        // range check.
        draw(plot, {
                       {c.x, c.y, DotKind::erase},
                       {c.x, c.y, DotKind::particle},
                       {c.x, c.y, DotKind::neighbourhoodBest},
                       {c.x, c.y, DotKind::globalBest},
                   });
        EXPECT_TRUE(surface.dots.empty()) << c.what;
    }
}

// A surface without area, as the batch's, is given no dots at all, not even
// the origin's.
TEST(SwarmPlot, DrawsNothingOnASurfaceWithoutArea) {
    // The first pair fixes the element type, which lets the others be bare braces. A zero extent
    // would send finite coordinates to 0, inside an inclusive 0 to 0 range, so the range check
    // alone would not keep these dots out.
    for (const auto& [width, height] : {std::pair{0.0F, 0.0F}, {800.0F, 0.0F}, {0.0F, 600.0F}}) {
        RecordingSurface surface(width, height);
        SwarmPlot plot(surface);
        draw(plot, {{0.0F, 0.0F, DotKind::particle}, {-10.0F, -10.0F, DotKind::globalBest}});
        EXPECT_TRUE(surface.dots.empty()) << width << " x " << height;
    }
}

// A batch keeps its order and drops exactly the dots off the surface,
// across the batches the plot maps at a time.
TEST(SwarmPlot, DrawsABatchInOrderLeavingOutWhatFallsOff) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Kept {
        PlotDot dot;
        Dot onSurface;
    };
    // maxP 100 on 800 x 600: px = floor(40 x + 400), py = floor(30 y + 300).
    const Kept kept[] = {
        {{0.0F, 0.0F, DotKind::erase}, {400.0F, 300.0F, kBlack}},
        {{10.0F, 10.0F, DotKind::particle}, {800.0F, 600.0F, kRed}},
        {{-10.0F, -10.0F, DotKind::globalBest}, {0.0F, 0.0F, kWhite}},
        {{-9.99F, 0.0F, DotKind::neighbourhoodBest}, {0.0F, 300.0F, kYellow}},  // 0.4
        {{10.02F, 0.0F, DotKind::erase}, {800.0F, 300.0F, kBlack}},             // 800.8
    };
    const PlotDot dropped[] = {
        {-10.01F, 0.0F, DotKind::particle},  // -0.4: floor -1, where truncation gives 0
        {0.0F, -10.01F, DotKind::particle},  // -0.3
        {10.03F, 0.0F, DotKind::erase},      // 801.2
        {kNaN, 0.0F, DotKind::erase},       {0.0F, 1e30F, DotKind::neighbourhoodBest},
    };
    std::vector<PlotDot> batch;
    std::vector<Dot> expected;
    std::vector<bool> lands;
    // Long enough to be mapped in three goes; each round starts one further
    // along the kept dots, so no two of those goes are alike. Rounds of
    // seven, which do not divide a go, so a dot that lands ends each full
    // go: one lost there shows.
    for (std::size_t round = 0; batch.size() < 2 * kBatchDots + kBatchDots / 2; ++round) {
        for (std::size_t k = 0; k < std::size(kept) + 1; ++k) {
            const Kept& next = kept[(round + k) % std::size(kept)];
            batch.push_back(next.dot);
            expected.push_back(next.onSurface);
            lands.push_back(true);
        }
        batch.push_back(dropped[round % std::size(dropped)]);
        lands.push_back(false);
    }
    ASSERT_TRUE(lands[kBatchDots - 1] && lands[2 * kBatchDots - 1]);
    RecordingSurface surface(800.0F, 600.0F);
    SwarmPlot plot(surface);
    plot.setScale(100.0F);
    plot.draw(batch);
    EXPECT_EQ(surface.dots, expected);
}

TEST(SwarmPlot, ReadsTheSurfaceSizeForEveryBatch) {
    RecordingSurface surface(800.0F, 600.0F);
    SwarmPlot plot(surface);
    plot.setScale(100.0F);
    draw(plot, {{5.0F, 5.0F, DotKind::particle}});
    // Only the size changes and the scale is not set again. The same dot moves from 40 * 5 + 400 =
    // 600 to 20 * 5 + 200 = 300 across, so a size remembered from the first draw would fail.
    surface.width = 400.0F;
    surface.height = 200.0F;
    draw(plot, {{5.0F, 5.0F, DotKind::particle}});
    // Stops the test here on a wrong count, before the indexing below could read past the end.
    ASSERT_EQ(surface.dots.size(), 2U);
    EXPECT_EQ(surface.dots[0], (Dot{600.0F, 450.0F, kRed}));
    EXPECT_EQ(surface.dots[1], (Dot{300.0F, 150.0F, kRed}));
}

}  // namespace
}  // namespace corvane
