#include "engine/trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "engine/trig_paths.h"

namespace corvane {
namespace {

// Arguments where a fault shows: the ones the benchmark functions take
// (coordinates up to the box's ±100, times 2π or over √d, and √s of Schaffer
// F6), the quadrant edges where the reduction switches, huge, tiny and
// special values; then a long sweep from a fixed generator.
constexpr double kPi = std::numbers::pi;

std::vector<double> arguments() {
    std::vector<double> x = {0.0,
                             -0.0,
                             1e-300,
                             5e-324,
                             0.5,
                             1.0,
                             kPi / 4,
                             kPi / 2,
                             kPi,
                             3 * kPi / 2,
                             -kPi / 2,
                             100.0 * 6.28318530717958,
                             -99.99 * 6.28318530717958,
                             141.42135623730951,
                             1e6,
                             1e15,
                             -1e300,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (int k = 0; k < 200000; ++k) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double unit = static_cast<double>(state >> 11U) * 0x1p-53;
        const double scale = k % 3 == 0 ? 628.318530717958 : (k % 3 == 1 ? 100.0 : 1e4);
        x.push_back((2.0 * unit - 1.0) * scale);
    }
    return x;
}

std::uint64_t bitsOf(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    return bits;
}

class EachTrigPath : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override {
        if (!path().runsHere()) {
            GTEST_SKIP() << "this CPU cannot run the " << path().name << " trigonometry";
        }
    }
    static const TrigPath& path() { return trigPaths()[GetParam()]; }
};

// Each width gives the bits of one value at a time, for cosine and sine,
// however many values it is given: a group cut short at the end comes out
// as it would in full, and nothing past the end is written.
TEST_P(EachTrigPath, GivesTheOneValueBitsForEveryCount) {
    const TrigPath& narrowest = trigPaths()[0];
    const std::vector<double> x = arguments();
    using Values = void (*)(const double*, double*, std::size_t);
    const struct {
        const char* name;
        Values path;
        Values plain;
    } functions[] = {{"cos", path().cosines, narrowest.cosines},
                     {"sin", path().sines, narrowest.sines}};
    for (const auto& function : functions) {
        std::vector<double> expected(x.size());
        function.plain(x.data(), expected.data(), x.size());
        std::vector<double> out(x.size(), -7.0);
        function.path(x.data(), out.data(), x.size());
        for (std::size_t k = 0; k < x.size(); ++k) {
            ASSERT_EQ(bitsOf(out[k]), bitsOf(expected[k]))
                << function.name << "(" << x[k] << "), value " << k;
        }
        // Short counts from an odd start, so every group is cut at every place.
        for (std::size_t count = 0; count <= 17; ++count) {
            std::vector<double> shortOut(count + 1, -7.0);
            function.path(x.data() + 5, shortOut.data(), count);
            for (std::size_t k = 0; k < count; ++k) {
                ASSERT_EQ(bitsOf(shortOut[k]), bitsOf(expected[5 + k]))
                    << function.name << ", " << count << " values, value " << k;
            }
            EXPECT_EQ(shortOut[count], -7.0) << function.name << ", " << count << " values";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, EachTrigPath, ::testing::Range(std::size_t{0}, trigPaths().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(trigPaths()[info.param].name);
                         });

// The program takes the widest path this CPU runs, and its values are that
// path's, in place too.
TEST(Trig, TakesTheWidestPathHereInPlace) {
    const TrigPath* widest = trigPaths().data();
    for (const TrigPath& path : trigPaths()) {
        if (path.runsHere()) {
            widest = &path;
        }
    }
    EXPECT_EQ(trigPathHere().name, widest->name);
    std::vector<double> x = arguments();
    std::vector<double> expected(x.size());
    trigPaths()[0].cosines(x.data(), expected.data(), x.size());
    cosines(x, x);
    for (std::size_t k = 0; k < x.size(); ++k) {
        ASSERT_EQ(bitsOf(x[k]), bitsOf(expected[k])) << "value " << k;
    }
}

// Within 1 ulp of the exact value, here of the long double one (64-bit
// significand, 11 more bits than a double's), at the arguments the
// benchmark functions take.
TEST(Trig, StaysWithinOneUlp) {
    std::vector<double> x = arguments();
    std::vector<double> c(x.size());
    std::vector<double> s(x.size());
    cosines(x, c);
    sines(x, s);
    for (std::size_t k = 0; k < x.size(); ++k) {
        if (!std::isfinite(x[k]) || std::fabs(x[k]) > 1e4) {
            continue;
        }
        const long double exactCos = std::cos(static_cast<long double>(x[k]));
        const long double exactSin = std::sin(static_cast<long double>(x[k]));
        const auto ulp = [](long double v) {
            const auto d = static_cast<double>(v);
            return static_cast<long double>(std::nextafter(std::fabs(d), INFINITY) - std::fabs(d));
        };
        ASSERT_LE(std::fabs(c[k] - exactCos), ulp(exactCos)) << "cos(" << x[k] << ")";
        ASSERT_LE(std::fabs(s[k] - exactSin), ulp(exactSin)) << "sin(" << x[k] << ")";
    }
}

}  // namespace
}  // namespace corvane
