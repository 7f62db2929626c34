#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "engine/parallelism.h"

namespace corvane {

// Names a setting in test output instead of dumping its bytes.
inline void PrintTo(const Parallelism& parallelism, std::ostream* out) {
    *out << parallelism.threads << " threads, serial below " << parallelism.serialBelow;
}

}  // namespace corvane

namespace corvane::testing {

// On the calling thread as small swarms run, and split into parts on one
// and on several threads as large swarms are.
inline const auto kThreadSettings =
    ::testing::Values(Parallelism{1, std::numeric_limits<std::int64_t>::max()}, Parallelism{1, 0},
                      Parallelism{2, 0}, Parallelism{3, 0}, Parallelism{8, 0});

inline std::string threadSettingName(const ::testing::TestParamInfo<Parallelism>& info) {
    return info.param.serialBelow > 0 ? std::string("Serial")
                                      : "Parts" + std::to_string(info.param.threads);
}

}  // namespace corvane::testing
