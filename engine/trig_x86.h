#pragma once

// The vector widths beyond x86-64's baseline, each in a file of its own
// built for its instruction set; call one only where the CPU has it.

#include <cstddef>

namespace corvane {

// Four values at a time.
void cosinesAvx(const double* x, double* out, std::size_t count);
void sinesAvx(const double* x, double* out, std::size_t count);

// Eight values at a time.
void cosinesAvx512(const double* x, double* out, std::size_t count);
void sinesAvx512(const double* x, double* out, std::size_t count);

}  // namespace corvane
