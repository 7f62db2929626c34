#include "engine/param_ranges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>

#include "engine/swarm_state.h"

namespace corvane {
namespace {

// The window's defaults, with Sphere chosen.
SwarmParams defaults() {
    SwarmParams p;
    p.popSize = 40;
    p.dimension = 2;
    p.inertiaW = 0.9F;
    p.maxV = 10.0F;
    p.maxIter = 2000;
    p.maxP = 100.0F;
    p.minError = 0.00001;
    p.gloLoc = 0;
    p.outFile = "psoutfil.txt";
    p.funType = 0;
    return p;
}

TEST(ParamLabel, NamesEachFieldAsTheWindowDoes) {
    const std::pair<ParamId, const char*> labels[] = {
        {ParamId::popSize, "Popu. Size"},    {ParamId::dimension, "Dimension"},
        {ParamId::inertiaW, "Inertia Wei."}, {ParamId::maxV, "Max. Vel."},
        {ParamId::maxIter, "Max. No. Iter"}, {ParamId::maxP, "Max. Pos."},
        {ParamId::minError, "Min Error"},    {ParamId::gloLoc, "Glo/Loc"},
        {ParamId::outFile, "Output File"},
    };
    for (const auto& [param, label] : labels) {
        EXPECT_EQ(paramLabel(param), label);
        EXPECT_FALSE(paramRequirement(param).empty()) << label;
    }
}

TEST(CheckRanges, AcceptsDefaultsAndEveryBoundary) {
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
        SwarmParams p = defaults();
        edits[k](p);
        const auto violation = checkRanges(p);
        EXPECT_FALSE(violation.has_value()) << "case " << k << ": " << violation->message;
    }
}

TEST(CheckRanges, NamesTheFieldTheRuleAndTheValue) {
    struct Row {
        std::function<void(SwarmParams&)> edit;
        ParamId param;
        std::string message;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Row rows[] = {
        {[](SwarmParams& p) { p.popSize = 0; }, ParamId::popSize,
         "Popu. Size needs a whole number from 1 to 32766; it is 0."},
        {[](SwarmParams& p) { p.popSize = 32767; }, ParamId::popSize,
         "Popu. Size needs a whole number from 1 to 32766; it is 32767."},
        {[](SwarmParams& p) { p.dimension = 1; }, ParamId::dimension,
         "Dimension needs a whole number from 2 to 32766; it is 1."},
        {[](SwarmParams& p) { p.dimension = 32767; }, ParamId::dimension,
         "Dimension needs a whole number from 2 to 32766; it is 32767."},
        {[nan](SwarmParams& p) { p.inertiaW = nan; }, ParamId::inertiaW,
         "Inertia Wei. needs a finite number; it is not a number."},
        {[](SwarmParams& p) { p.maxV = 0.0F; }, ParamId::maxV,
         "Max. Vel. needs a number greater than 0 and no larger than 1E+30; it is 0."},
        {[](SwarmParams& p) { p.maxV = -2.5F; }, ParamId::maxV,
         "Max. Vel. needs a number greater than 0 and no larger than 1E+30; it is -2.5."},
        {[inf](SwarmParams& p) { p.maxV = inf; }, ParamId::maxV,
         "Max. Vel. needs a number greater than 0 and no larger than 1E+30; it is infinity."},
        {[](SwarmParams& p) { p.maxIter = 0; }, ParamId::maxIter,
         "Max. No. Iter needs a whole number from 1 to 32767; it is 0."},
        {[](SwarmParams& p) { p.maxP = 2e30F; }, ParamId::maxP,
         "Max. Pos. needs a number greater than 0 and no larger than 1E+30; it is 2e+30."},
        {[nan](SwarmParams& p) { p.maxP = nan; }, ParamId::maxP,
         "Max. Pos. needs a number greater than 0 and no larger than 1E+30; it is not a number."},
        {[](SwarmParams& p) { p.minError = -std::numeric_limits<double>::infinity(); },
         ParamId::minError, "Min Error needs a finite number; it is minus infinity."},
        {[](SwarmParams& p) { p.gloLoc = -1; }, ParamId::gloLoc,
         "Glo/Loc needs 0 for the whole swarm, or a neighbourhood size no larger than Popu. "
         "Size (an odd size counts as the even number below it); it is -1."},
        {[](SwarmParams& p) { p.gloLoc = 42; }, ParamId::gloLoc,
         "Glo/Loc needs 0 for the whole swarm, or a neighbourhood size no larger than Popu. "
         "Size (an odd size counts as the even number below it); it is 42."},
        {[](SwarmParams& p) { p.popSize = -1; }, ParamId::popSize, ""},
        {[](SwarmParams& p) { p.dimension = 0; }, ParamId::dimension, ""},
        {[](SwarmParams& p) { p.dimension = 1, p.funType = 3; }, ParamId::dimension, ""},
        {[inf](SwarmParams& p) { p.inertiaW = inf; }, ParamId::inertiaW, ""},
        {[inf](SwarmParams& p) { p.inertiaW = -inf; }, ParamId::inertiaW, ""},
        {[nan](SwarmParams& p) { p.maxV = nan; }, ParamId::maxV, ""},
        {[inf](SwarmParams& p) { p.maxV = -inf; }, ParamId::maxV, ""},
        {[](SwarmParams& p) { p.maxV = -0.0F; }, ParamId::maxV, ""},
        {[](SwarmParams& p) { p.maxIter = -1; }, ParamId::maxIter, ""},
        {[](SwarmParams& p) { p.maxP = 0.0F; }, ParamId::maxP, ""},
        {[](SwarmParams& p) { p.maxP = -100.0F; }, ParamId::maxP, ""},
        {[inf](SwarmParams& p) { p.maxP = inf; }, ParamId::maxP, ""},
        {[](SwarmParams& p) { p.minError = std::numeric_limits<double>::quiet_NaN(); },
         ParamId::minError, ""},
        {[](SwarmParams& p) { p.minError = std::numeric_limits<double>::infinity(); },
         ParamId::minError, ""},
        {[](SwarmParams& p) { p.gloLoc = -32768; }, ParamId::gloLoc, ""},
        {[](SwarmParams& p) { p.popSize = 5, p.gloLoc = 6; }, ParamId::gloLoc, ""},
        {[](SwarmParams& p) { p.popSize = 21, p.gloLoc = 22; }, ParamId::gloLoc, ""},
        {[](SwarmParams& p) { p.popSize = 1, p.gloLoc = 2; }, ParamId::gloLoc, ""},
        // The first rule broken, in the order of the fields, is the one reported.
        {[](SwarmParams& p) { p.popSize = 0, p.dimension = 0, p.gloLoc = -1; }, ParamId::popSize,
         ""},
        {[nan](SwarmParams& p) { p.dimension = 1, p.inertiaW = nan; }, ParamId::dimension, ""},
        {[inf](SwarmParams& p) { p.inertiaW = inf, p.maxV = 0.0F; }, ParamId::inertiaW, ""},
        {[](SwarmParams& p) { p.maxP = 0.0F, p.maxV = 0.0F, p.gloLoc = -1; }, ParamId::maxV, ""},
        {[](SwarmParams& p) { p.maxIter = 0, p.maxP = 0.0F; }, ParamId::maxIter, ""},
        {[nan](SwarmParams& p) { p.maxP = nan, p.minError = nan; }, ParamId::maxP, ""},
        {[](SwarmParams& p) {
             p.minError = std::numeric_limits<double>::infinity(), p.gloLoc = -1;
         },
         ParamId::minError, ""},
    };
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        SwarmParams p = defaults();
        rows[k].edit(p);
        const auto violation = checkRanges(p);
        ASSERT_TRUE(violation.has_value()) << "case " << k;
        EXPECT_EQ(violation->param, rows[k].param) << "case " << k << ": " << violation->message;
        const std::string label{paramLabel(violation->param)};
        EXPECT_EQ(violation->message.rfind(label + " needs ", 0), 0U)
            << "case " << k << ": " << violation->message;
        if (!rows[k].message.empty()) {
            EXPECT_EQ(violation->message, rows[k].message) << "case " << k;
        }
    }
}

// A float limit that rounds to 1E+30 is what the user typed as 1E+30; the
// next float up is beyond it.
TEST(CheckRanges, LimitIsTheFloatNearestTo1E30) {
    SwarmParams p = defaults();
    p.maxP = static_cast<float>(1e30);
    EXPECT_FALSE(checkRanges(p).has_value());
    p.maxP = std::nextafter(1e30F, std::numeric_limits<float>::infinity());
    ASSERT_TRUE(checkRanges(p).has_value());
    EXPECT_EQ(checkRanges(p)->param, ParamId::maxP);
}

}  // namespace
}  // namespace corvane
