// Built with -mavx512f (engine/CMakeLists.txt). Nothing here may be inline with
// outside linkage: the linker could keep this AVX-512 build of it for callers
// on CPUs without AVX-512.

#include <sleef.h>

#include <cstddef>

#include "engine/trig_x86.h"

namespace corvane {

namespace {

constexpr std::size_t kLanes = 8;

// A last group shorter than a vector goes through a copy padded with zeros.
template <auto Function>
void inEights(const double* x, double* out, std::size_t count) {
    std::size_t k = 0;
    for (; k + kLanes <= count; k += kLanes) {
        _mm512_storeu_pd(out + k, Function(_mm512_loadu_pd(x + k)));
    }
    if (k < count) {
        double group[kLanes]{};
        for (std::size_t j = 0; k + j < count; ++j) {
            group[j] = x[k + j];
        }
        _mm512_storeu_pd(group, Function(_mm512_loadu_pd(group)));
        for (std::size_t j = 0; k + j < count; ++j) {
            out[k + j] = group[j];
        }
    }
}

}  // namespace

void cosinesAvx512(const double* x, double* out, std::size_t count) {
    inEights<Sleef_cinz_cosd8_u10avx512fnofma>(x, out, count);
}

void sinesAvx512(const double* x, double* out, std::size_t count) {
    inEights<Sleef_cinz_sind8_u10avx512fnofma>(x, out, count);
}

}  // namespace corvane
