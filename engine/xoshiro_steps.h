#pragma once

// For the engine and its tests only: the SIMD steps Xoshiro128Plus can fill
// its buffer with. The program takes the widest the CPU runs; the tests take
// each in turn, so every step is checked on any machine.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/random_source.h"

namespace corvane {

struct XoshiroStep {
    std::string_view name;
    // Whether this CPU has the instructions the step is built for.
    bool (*runsHere)();
    // Steps every copy through its run, writing the buffer's draws in order.
    void (*run)(std::uint32_t (&lanes)[4][Xoshiro128Plus::kLanes], float* out);
};

// Narrowest first; the first runs on every CPU.
std::span<const XoshiroStep> xoshiroSteps();

// From its next refill on, random fills its buffer with xoshiroSteps()[step],
// which must run here.
void useXoshiroStep(Xoshiro128Plus& random, std::size_t step);

}  // namespace corvane
