#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "engine/random_source.h"
#include "engine/xoshiro_steps.h"

namespace corvane::testing {

// A suite run once on each SIMD step of the generator, whichever the
// program would pick on this CPU; a step the CPU cannot run is skipped.
class EachXoshiroStep : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override {
        if (!step().runsHere()) {
            GTEST_SKIP() << "this CPU cannot run the " << step().name << " step of Xoshiro128Plus";
        }
    }

    static const XoshiroStep& step() { return xoshiroSteps()[GetParam()]; }

    // Switches generator to this suite's step.
    static void onStep(Xoshiro128Plus& generator) { useXoshiroStep(generator, GetParam()); }
};

inline const auto kEachXoshiroStep = ::testing::Range(std::size_t{0}, xoshiroSteps().size());

inline std::string xoshiroStepName(const ::testing::TestParamInfo<std::size_t>& info) {
    return std::string(xoshiroSteps()[info.param].name);
}

}  // namespace corvane::testing
