#include "engine/trig.h"

#include <sleef.h>

#include <cstddef>
#include <span>

#include "engine/trig_paths.h"

#ifdef CORVANE_X86_TRIG
#include "engine/trig_x86.h"
#endif

// SLEEF's cinz ("consistent") functions, unlike its fastest ones, never use
// a fused multiply-add and take the same steps at every width, so purec,
// SSE2, AVX and AVX-512 give the same bits; u10 keeps them within 1 ulp.

namespace corvane {

namespace {

void cosinesOneByOne(const double* x, double* out, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        out[k] = Sleef_cinz_cosd1_u10purec(x[k]);
    }
}

void sinesOneByOne(const double* x, double* out, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        out[k] = Sleef_cinz_sind1_u10purec(x[k]);
    }
}

bool runsEverywhere() { return true; }

#ifdef CORVANE_X86_TRIG

constexpr std::size_t kSse2Lanes = 2;

// SSE2 is part of x86-64 itself. A last value on its own goes through a
// copy padded with zero.
template <auto Function>
void inTwos(const double* x, double* out, std::size_t count) {
    std::size_t k = 0;
    for (; k + kSse2Lanes <= count; k += kSse2Lanes) {
        _mm_storeu_pd(out + k, Function(_mm_loadu_pd(x + k)));
    }
    if (k < count) {
        double pair[kSse2Lanes]{x[k], 0.0};
        _mm_storeu_pd(pair, Function(_mm_loadu_pd(pair)));
        out[k] = pair[0];
    }
}

void cosinesSse2(const double* x, double* out, std::size_t count) {
    inTwos<Sleef_cinz_cosd2_u10sse2>(x, out, count);
}

void sinesSse2(const double* x, double* out, std::size_t count) {
    inTwos<Sleef_cinz_sind2_u10sse2>(x, out, count);
}

bool hasAvx() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

bool hasAvx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f");
}

#endif

constexpr TrigPath kPaths[] = {
    {"purec", runsEverywhere, cosinesOneByOne, sinesOneByOne},
#ifdef CORVANE_X86_TRIG
    {"sse2", runsEverywhere, cosinesSse2, sinesSse2},
    {"avx", hasAvx, cosinesAvx, sinesAvx},
    {"avx512", hasAvx512, cosinesAvx512, sinesAvx512},
#endif
};

}  // namespace

std::span<const TrigPath> trigPaths() { return kPaths; }

const TrigPath& trigPathHere() {
    static const TrigPath* const widest = [] {
        const TrigPath* path = &kPaths[0];
        for (const TrigPath& candidate : kPaths) {
            if (candidate.runsHere()) {
                path = &candidate;
            }
        }
        return path;
    }();
    return *widest;
}

void cosines(std::span<const double> x, std::span<double> out) {
    trigPathHere().cosines(x.data(), out.data(), x.size());
}

void sines(std::span<const double> x, std::span<double> out) {
    trigPathHere().sines(x.data(), out.data(), x.size());
}

}  // namespace corvane
