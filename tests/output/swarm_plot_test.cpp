#include "output/swarm_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace corvane {
namespace {

struct Dot {
    float x;
    float y;
    Rgb colour;
    friend bool operator==(const Dot&, const Dot&) = default;
};

class RecordingSurface : public PlotSurface {
public:
    RecordingSurface(float width, float height) : width(width), height(height) {}
    float innerWidth() const override { return width; }
    float innerHeight() const override { return height; }
    void setBackground(Rgb colour) override { backgrounds.push_back(colour); }
    void setPoint(float x, float y, Rgb colour) override { dots.push_back({x, y, colour}); }

    float width;
    float height;
    std::vector<Rgb> backgrounds;
    std::vector<Dot> dots;
};

struct AxisCase {
    float coordinate;
    float maxP;
    float extent;
    std::int64_t expected;
};

TEST(SwarmPlot, MapsEachAxisWithFloor) {
    const AxisCase cases[] = {
        {0.0F, 100.0F, 800.0F, 400},   {10.0F, 100.0F, 800.0F, 800},
        {-10.0F, 100.0F, 800.0F, 0},   {2.5F, 100.0F, 800.0F, 500},
        {50.0F, 100.0F, 800.0F, 2400}, {0.75F, 10.0F, 20.0F, 17},  // 17.5, not rounded up
        {-1.25F, 10.0F, 20.0F, -3},                                // -2.5, not truncated
    };
    for (const AxisCase& c : cases) {
        const auto asX = SwarmPlot::map(c.coordinate, 0.0F, c.maxP, c.extent, 2.0F);
        const auto asY = SwarmPlot::map(0.0F, c.coordinate, c.maxP, 2.0F, c.extent);
        ASSERT_TRUE(asX && asY) << "coordinate " << c.coordinate;
        EXPECT_EQ(asX->x, c.expected) << "x = " << c.coordinate << ", extent " << c.extent;
        EXPECT_EQ(asY->y, c.expected) << "y = " << c.coordinate << ", extent " << c.extent;
    }
}

TEST(SwarmPlot, MapsUnrepresentablePointsToNothing) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kHuge = std::numeric_limits<float>::max();
    struct Case {
        const char* what;
        float x;
        float y;
        float maxP;
    };
    const Case cases[] = {
        {"NaN x", kNaN, 0.0F, 100.0F},
        {"NaN y", 0.0F, kNaN, 100.0F},
        {"infinite x", kInf, 0.0F, 100.0F},
        {"minus infinite y", 0.0F, -kInf, 100.0F},
        {"largest float", kHuge, 0.0F, 100.0F},
        {"beyond int64 after scaling", 1e30F, 0.0F, 1e-30F},
        {"maxP zero, origin (0/0)", 0.0F, 0.0F, 0.0F},
        {"maxP zero, off origin", 1.0F, 1.0F, 0.0F},
        {"exactly 2^63", 9223372036854775808.0F, 0.0F, 10.0F},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SwarmPlot::map(c.x, c.y, c.maxP, 2.0F, 2.0F), std::nullopt) << c.what;
    }
}

TEST(SwarmPlot, MapsTheSmallestInt64) {
    // -2^63 * 10 / 10 + 1 rounds back to -2^63, which an int64 still holds.
    const auto p = SwarmPlot::map(-9223372036854775808.0F, 0.0F, 10.0F, 2.0F, 2.0F);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->x, std::numeric_limits<std::int64_t>::min());
}

TEST(SwarmPlot, DrawsEachOperationInItsColour) {
    RecordingSurface surface(800.0F, 600.0F);
    SwarmPlot plot(surface);
    plot.setScale(100.0F);
    plot.erase(0.0F, 0.0F);
    plot.particle(2.5F, -5.0F);
    plot.neighbourhoodBest(-10.0F, 10.0F);
    plot.globalBest(10.0F, -10.0F);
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

TEST(SwarmPlot, DrawsNothingOffTheSurface) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float x;
        float y;
    };
    // maxP 100 on 800 x 600: the visible window is -10..10 on both axes.
    const Case cases[] = {
        {"right of it (2400)", 50.0F, 0.0F},
        {"left of it", -10.01F, 0.0F},
        {"below it", 0.0F, 10.05F},
        {"above it", 0.0F, -10.01F},
        {"beyond 16 bits", 2000.0F, 0.0F},
        {"NaN", kNaN, 0.0F},
        {"largest float", std::numeric_limits<float>::max(), 0.0F},
    };
    for (const Case& c : cases) {
        RecordingSurface surface(800.0F, 600.0F);
        SwarmPlot plot(surface);
        plot.setScale(100.0F);
        plot.particle(c.x, c.y);
        EXPECT_TRUE(surface.dots.empty()) << c.what;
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
    // Over a thousand dots, so the batch is mapped in more than one go.
    for (std::size_t round = 0; batch.size() < 1200; ++round) {
        for (const Kept& k : kept) {
            batch.push_back(k.dot);
            expected.push_back(k.onSurface);
        }
        batch.push_back(dropped[round % std::size(dropped)]);
    }
    RecordingSurface surface(800.0F, 600.0F);
    SwarmPlot plot(surface);
    plot.setScale(100.0F);
    plot.draw(batch);
    EXPECT_EQ(surface.dots, expected);
}

TEST(SwarmPlot, DrawsNothingWithAZeroScale) {
    RecordingSurface surface(800.0F, 600.0F);
    SwarmPlot plot(surface);
    plot.setScale(0.0F);
    plot.particle(0.0F, 0.0F);
    plot.globalBest(1.0F, -1.0F);
    EXPECT_TRUE(surface.dots.empty());
}

TEST(SwarmPlot, ReadsTheSurfaceSizeForEveryDot) {
    RecordingSurface surface(800.0F, 600.0F);
    SwarmPlot plot(surface);
    plot.setScale(100.0F);
    plot.particle(5.0F, 5.0F);
    surface.width = 400.0F;
    surface.height = 200.0F;
    plot.particle(5.0F, 5.0F);
    ASSERT_EQ(surface.dots.size(), 2U);
    EXPECT_EQ(surface.dots[0], (Dot{600.0F, 450.0F, kRed}));
    EXPECT_EQ(surface.dots[1], (Dot{300.0F, 150.0F, kRed}));
}

}  // namespace
}  // namespace corvane
