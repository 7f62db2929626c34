#pragma once

// For the engine and its tests only: the widths the trigonometry of
// engine/trig.h can be taken at. The program takes the widest the CPU runs;
// the tests compare each with the others, so every path is checked on any
// machine that runs it.

#include <cstddef>
#include <span>
#include <string_view>

namespace corvane {

struct TrigPath {
    std::string_view name;
    // Whether this CPU has the instructions the path is built for.
    bool (*runsHere)();
    // out[k] = cos(x[k]), and sin, for k < count.
    void (*cosines)(const double* x, double* out, std::size_t count);
    void (*sines)(const double* x, double* out, std::size_t count);
};

// Narrowest first; the first, one value at a time, runs on every CPU.
std::span<const TrigPath> trigPaths();

// The path cosines() and sines() take: the widest this CPU runs, chosen
// once.
const TrigPath& trigPathHere();

}  // namespace corvane
