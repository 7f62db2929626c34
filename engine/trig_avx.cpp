// Built with -mavx (engine/CMakeLists.txt). Nothing here may be inline with
// outside linkage: the linker could keep this AVX build of it for callers
// on CPUs without AVX.

#include <sleef.h>

#include <cstddef>

#include "engine/trig_x86.h"

namespace corvane {

namespace {

constexpr std::size_t kLanes = 4;

// A last group shorter than a vector goes through a copy padded with zeros.
template <auto Function>
void inFours(const double* x, double* out, std::size_t count) {
    std::size_t k = 0;
    for (; k + kLanes <= count; k += kLanes) {
        _mm256_storeu_pd(out + k, Function(_mm256_loadu_pd(x + k)));
    }
    if (k < count) {
        double group[kLanes]{};
        for (std::size_t j = 0; k + j < count; ++j) {
            group[j] = x[k + j];
        }
        _mm256_storeu_pd(group, Function(_mm256_loadu_pd(group)));
        for (std::size_t j = 0; k + j < count; ++j) {
            out[k + j] = group[j];
        }
    }
}

}  // namespace

void cosinesAvx(const double* x, double* out, std::size_t count) {
    inFours<Sleef_cinz_cosd4_u10avx>(x, out, count);
}

void sinesAvx(const double* x, double* out, std::size_t count) {
    inFours<Sleef_cinz_sind4_u10avx>(x, out, count);
}

}  // namespace corvane
