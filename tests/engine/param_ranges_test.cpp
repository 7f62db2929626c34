/*
 * Checks checkRanges from both sides: edits it must accept and edits it must report. Each table
 * entry changes a fresh windowDefaults() and looks at the optional result, which is empty for
 * acceptance and otherwise names the parameter and carries its value. Reported values are compared
 * as variants through sameValue, so the type has to agree as well as the number. A last test pins
 * the upper limit of maxP to a single float step.
 */
#include "engine/param_ranges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>

#include "engine/swarm_state.h"
#include "tests/support/swarm_params.h"

namespace corvane {
namespace {

// The same number in the same type; NaN matches NaN.
bool sameValue(const ParamValue& a, const ParamValue& b) {
    // std::get below throws when b holds another alternative, so differing types have to be
    // answered first.
    if (a.index() != b.index()) {
        return false;
    }
    return std::visit(
        [&b](auto x) {
            // The lambda takes x by value, so decltype(x) is the bare alternative type that
            // std::get needs, not a reference.
            const auto y = std::get<decltype(x)>(b);
            if constexpr (std::is_floating_point_v<decltype(x)>) {
                // NaN compares unequal even to itself and needs its own test. Zeros of either sign
                // compare equal, so the sign of a reported zero is not checked.
                return (std::isnan(x) && std::isnan(y)) || x == y;
            }
            return x == y;
        },
        a);
}

// Used for failure messages only. std::to_string writes six decimals, so a float of 1e-9 would
// read as 0.000000.
std::string describe(const ParamValue& value) {
    return std::visit([](auto x) { return std::to_string(x); }, value);
}

TEST(CheckRanges, AcceptsDefaultsAndEveryBoundary) {
    // The first edit changes nothing and so tests the defaults themselves. Dimensions 1 and 32767
    // pass here only together with funType 6; the next test expects both to be refused without it.
    // In the small swarms gloLoc may reach popSize, as in 5 of 5 or 21 of 21.
    const std::function<void(SwarmParams&)> edits[] = {
        [](SwarmParams&) {},
        [](SwarmParams& p) { p.popSize = 1; },
        [](SwarmParams& p) { p.popSize = 32766; },
        [](SwarmParams& p) { p.dimension = 32766; },
        [](SwarmParams& p) { p.dimension = 1, p.funType = 6; },  // forced to 2
        [](SwarmParams& p) { p.dimension = 5, p.funType = 6; },
        [](SwarmParams& p) { p.dimension = 32767, p.funType = 6; },
        [](SwarmParams& p) { p.inertiaW = 0.0F; },
        [](SwarmParams& p) { p.inertiaW = -3.0F; },
        [](SwarmParams& p) { p.maxV = 1e30F; },
        [](SwarmParams& p) { p.maxP = std::numeric_limits<float>::denorm_min(); },
        [](SwarmParams& p) { p.maxV = static_cast<float>(1e30); },  // 1E+30 as typed
        [](SwarmParams& p) { p.maxP = 1e30F; },
        [](SwarmParams& p) { p.maxIter = 1; },
        [](SwarmParams& p) { p.maxIter = 32767; },
        [](SwarmParams& p) { p.minError = -1.0; },
        [](SwarmParams& p) { p.minError = 0.0; },
        [](SwarmParams& p) { p.gloLoc = 40; },
        [](SwarmParams& p) { p.gloLoc = 41; },  // counts as 40
        [](SwarmParams& p) { p.popSize = 5, p.gloLoc = 5; },
        [](SwarmParams& p) { p.popSize = 21, p.gloLoc = 21; },
        [](SwarmParams& p) { p.popSize = 1, p.gloLoc = 1; },
    };
    for (std::size_t k = 0; k < std::size(edits); ++k) {
        // A fresh copy for each case, so that no edit carries over into the next one.
        SwarmParams p = windowDefaults();
        edits[k](p);
        const auto violation = checkRanges(p);
        EXPECT_FALSE(violation.has_value()) << "case " << k;
    }
}

TEST(CheckRanges, NamesTheParameterAndTheValueItHolds) {
    struct Row {
        std::function<void(SwarmParams&)> edit;
        ParamMember param;
        // Must hold the parameter's own type: sameValue rejects a double where a float is
        // reported, even when the numbers are equal.
        ParamValue value;
    };
    // Both widths are needed, since inertiaW, maxV and maxP are matched against float values and
    // minError against double ones.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const double dinf = std::numeric_limits<double>::infinity();
    const double dnan = std::numeric_limits<double>::quiet_NaN();
    using P = SwarmParams;
    // Many rows sit one step outside a value accepted above: popSize 0 and 32767 flank 1 to 32766,
    // and gloLoc 6 follows 5 in a swarm of 5. Zero of either sign is refused for maxV, though
    // inertiaW may be zero or negative. In the rows with several faults the order of assignment
    // does not matter: one sets maxP before maxV, yet maxV is expected.
    const Row rows[] = {
        {[](P& p) { p.popSize = 0; }, &P::popSize, 0},
        {[](P& p) { p.popSize = 32767; }, &P::popSize, 32767},
        {[](P& p) { p.popSize = -1; }, &P::popSize, -1},
        {[](P& p) { p.dimension = 1; }, &P::dimension, 1},
        {[](P& p) { p.dimension = 0; }, &P::dimension, 0},
        {[](P& p) { p.dimension = 32767; }, &P::dimension, 32767},
        {[](P& p) { p.dimension = 1, p.funType = 3; }, &P::dimension, 1},
        {[nan](P& p) { p.inertiaW = nan; }, &P::inertiaW, nan},
        {[inf](P& p) { p.inertiaW = inf; }, &P::inertiaW, inf},
        {[inf](P& p) { p.inertiaW = -inf; }, &P::inertiaW, -inf},
        {[](P& p) { p.maxV = 0.0F; }, &P::maxV, 0.0F},
        {[](P& p) { p.maxV = -0.0F; }, &P::maxV, -0.0F},
        {[](P& p) { p.maxV = -2.5F; }, &P::maxV, -2.5F},
        {[inf](P& p) { p.maxV = inf; }, &P::maxV, inf},
        {[inf](P& p) { p.maxV = -inf; }, &P::maxV, -inf},
        {[nan](P& p) { p.maxV = nan; }, &P::maxV, nan},
        {[](P& p) { p.maxIter = 0; }, &P::maxIter, 0},
        {[](P& p) { p.maxIter = -1; }, &P::maxIter, -1},
        {[](P& p) { p.maxP = 2e30F; }, &P::maxP, 2e30F},
        {[](P& p) { p.maxP = 0.0F; }, &P::maxP, 0.0F},
        {[](P& p) { p.maxP = -100.0F; }, &P::maxP, -100.0F},
        {[inf](P& p) { p.maxP = inf; }, &P::maxP, inf},
        {[nan](P& p) { p.maxP = nan; }, &P::maxP, nan},
        {[dinf](P& p) { p.minError = -dinf; }, &P::minError, -dinf},
        {[dinf](P& p) { p.minError = dinf; }, &P::minError, dinf},
        {[dnan](P& p) { p.minError = dnan; }, &P::minError, dnan},
        {[](P& p) { p.gloLoc = -1; }, &P::gloLoc, -1},
        {[](P& p) { p.gloLoc = 42; }, &P::gloLoc, 42},
        {[](P& p) { p.gloLoc = -32768; }, &P::gloLoc, -32768},
        {[](P& p) { p.popSize = 5, p.gloLoc = 6; }, &P::gloLoc, 6},
        {[](P& p) { p.popSize = 21, p.gloLoc = 22; }, &P::gloLoc, 22},
        {[](P& p) { p.popSize = 1, p.gloLoc = 2; }, &P::gloLoc, 2},
        // The first rule broken, in the order of the fields, is the one reported.
        {[](P& p) { p.popSize = 0, p.dimension = 0, p.gloLoc = -1; }, &P::popSize, 0},
        {[nan](P& p) { p.dimension = 1, p.inertiaW = nan; }, &P::dimension, 1},
        {[inf](P& p) { p.inertiaW = inf, p.maxV = 0.0F; }, &P::inertiaW, inf},
        {[](P& p) { p.maxP = 0.0F, p.maxV = 0.0F, p.gloLoc = -1; }, &P::maxV, 0.0F},
        {[](P& p) { p.maxIter = 0, p.maxP = 0.0F; }, &P::maxIter, 0},
        {[nan](P& p) { p.maxP = nan, p.minError = nan; }, &P::maxP, nan},
        {[dinf](P& p) { p.minError = dinf, p.gloLoc = -1; }, &P::minError, dinf},
    };
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        SwarmParams p = windowDefaults();
        rows[k].edit(p);
        const auto violation = checkRanges(p);
        // An empty optional must not be dereferenced, so this ends the test at once and the rows
        // after it are not run.
        ASSERT_TRUE(violation.has_value()) << "case " << k;
        EXPECT_TRUE(violation->param == rows[k].param) << "case " << k;
        // The message shows the value that was reported; the expected one is found in the table by
        // its case number, counted from 0.
        EXPECT_TRUE(sameValue(violation->value, rows[k].value))
            << "case " << k << ": " << describe(violation->value);
    }
}

// A float limit that rounds to 1E+30 is what the user typed as 1E+30; the
// next float up is beyond it.
TEST(CheckRanges, LimitIsTheFloatNearestTo1E30) {
    SwarmParams p = windowDefaults();
    // The nearest float is slightly above the double 1e30, about 1.000000015e30, so a comparison
    // against the double limit would refuse it.
    p.maxP = static_cast<float>(1e30);
    EXPECT_FALSE(checkRanges(p).has_value());
    // One float step at this size is 2^76, about 7.6e22, the smallest excess a float can show.
    p.maxP = std::nextafter(1e30F, std::numeric_limits<float>::infinity());
    ASSERT_TRUE(checkRanges(p).has_value());
    EXPECT_TRUE(checkRanges(p)->param == ParamMember{&SwarmParams::maxP});
}

}  // namespace
}  // namespace corvane
