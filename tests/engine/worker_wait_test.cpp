#include "engine/worker_wait.h"

#include <gtest/gtest.h>

#include <string_view>

namespace corvane {
namespace {

// As libgomp reads OMP_WAIT_POLICY: a value it rejects must count as unset,
// or the workers spin.
TEST(WorkerWait, TakesOnlyThePoliciesTheRuntimeTakes) {
    struct Case {
        std::string_view text;
        bool taken;
    };
    const Case cases[]{
        {"active", true},     {"passive", true},   {"PASSIVE", true},   {"Active", true},
        {" passive\t", true}, {"\nactive ", true}, {"", false},         {"   ", false},
        {"activ", false},     {"actives", false},  {"pass ive", false}, {"passive x", false},
        {"sleep", false},     {"0", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isWaitPolicy(c.text), c.taken) << "'" << c.text << "'";
    }
}

}  // namespace
}  // namespace corvane
