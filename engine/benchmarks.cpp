#include "engine/benchmarks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "engine/swarm_state.h"
#include "engine/trig.h"

// Every evaluator works in double, one operation at a time in the order
// written: results must match to the last bit, so no term is regrouped or
// fused. A square is x * x, the correctly rounded square; std::pow(x, 2.0)
// becomes that only when the compiler optimises it, and otherwise calls a
// library pow that is not correctly rounded, so builds would differ. The
// cosines and sines are those of engine/trig.h, the same bits on every CPU;
// the library's would differ in the last bit between CPUs with and without
// fused multiply-add.

namespace corvane {

namespace {

double square(double x) { return x * x; }

// The trigonometry takes this many values at a time from a scratch array on
// the stack.
constexpr std::size_t kTrigBlock = 256;

std::size_t particlesIn(ParticleRange range) {
    return range.last < range.first ? 0 : static_cast<std::size_t>(range.last - range.first + 1);
}

// For a function summed over a particle's coordinates with a cosine in each
// term. The range's rows lie end to end; a block of their cells has its
// cosine arguments worked out and taken together, then its terms are added
// in coordinate order, row by row. Row gives the arguments of a stretch of
// one row (from coordinate index d, 0-based), adds one term, and hands over
// a finished row's value, starting afresh.
template <class Row>
void scoreRows(Swarm& swarm, ParticleRange range) {
    const auto dimension = static_cast<std::size_t>(swarm.dimension());
    Row row;
    if (dimension == 0) {
        for (int i = range.first; i <= range.last; ++i) {
            swarm.fitness(i) = row.finish();
        }
        return;
    }
    const std::size_t cells = particlesIn(range) * dimension;
    const float* x = cells == 0 ? nullptr : swarm.posRow(range.first);
    double values[kTrigBlock];
    int particle = range.first;
    std::size_t d = 0;
    for (std::size_t first = 0; first < cells; first += kTrigBlock) {
        const std::size_t count = std::min(kTrigBlock, cells - first);
        // A stretch of one row at a time, the first going on where the
        // block before left its row.
        for (std::size_t k = 0, at = d; k < count; at = 0) {
            const std::size_t stretch = std::min(count - k, dimension - at);
            Row::arguments(x + first + k, at, stretch, values + k);
            k += stretch;
        }
        cosines({values, count}, {values, count});
        for (std::size_t k = 0; k < count; ++k) {
            row.add(x[first + k], values[k]);
            if (++d == dimension) {
                swarm.fitness(particle++) = row.finish();
                d = 0;
            }
        }
    }
}

struct RastriginRow {
    // Deliberately short of the full 2*pi (6.283185307179586).
    static constexpr double kFactor = 6.28318530717958;

    static void arguments(const float* x, std::size_t /*d*/, std::size_t count, double* out) {
        for (std::size_t k = 0; k < count; ++k) {
            out[k] = static_cast<double>(x[k]) * kFactor;
        }
    }

    void add(double xd, double c) { sum += (square(xd) + 10.0) - 10.0 * c; }

    double finish() { return std::exchange(sum, 0.0); }

    double sum = 0.0;
};

struct GriewankRow {
    // Coordinate d + 1 over the square root of its number.
    static void arguments(const float* x, std::size_t d, std::size_t count, double* out) {
        for (std::size_t k = 0; k < count; ++k) {
            out[k] = static_cast<double>(x[k]) / std::sqrt(static_cast<double>(d + k + 1));
        }
    }

    void add(double xd, double c) {
        sum += square(xd);
        product *= c;
    }

    double finish() {
        const double value = (0.00025 * sum - product) + 1.0;
        sum = 0.0;
        product = 1.0;
        return value;
    }

    double sum = 0.0;
    double product = 1.0;
};

}  // namespace

void evalf0(Swarm& swarm, ParticleRange particles) {
    for (int i = particles.first; i <= particles.last; ++i) {
        const float* x = swarm.posRow(i);
        double sum = 0.0;
        for (int d = 0; d < swarm.dimension(); ++d) {
            sum += square(x[d]);
        }
        swarm.fitness(i) = sum;
    }
}

void evalf1(Swarm& swarm, ParticleRange particles) {
    for (int i = particles.first; i <= particles.last; ++i) {
        const float* x = swarm.posRow(i);
        double sum = 0.0;
        for (int d = 0; d + 1 < swarm.dimension(); ++d) {
            const double xd = x[d];
            const double bracket = static_cast<double>(x[d + 1]) - square(xd);
            const double term = 100.0 * square(bracket) + square(xd - 1.0);
            sum += term;
        }
        swarm.fitness(i) = sum;
    }
}

void evalf2(Swarm& swarm, ParticleRange particles) { scoreRows<RastriginRow>(swarm, particles); }

void evalf3(Swarm& swarm, ParticleRange particles) { scoreRows<GriewankRow>(swarm, particles); }

// A block of particles has its sines taken together.
void evalf6(Swarm& swarm, ParticleRange particles) {
    double s[kTrigBlock];
    double root[kTrigBlock];
    double sine[kTrigBlock];
    for (int first = particles.first; first <= particles.last;
         first += static_cast<int>(kTrigBlock)) {
        const std::size_t count = std::min(kTrigBlock, particlesIn({first, particles.last}));
        for (std::size_t k = 0; k < count; ++k) {
            const int i = first + static_cast<int>(k);
            const double x1 = swarm.pos(i, 1);
            const double x2 = swarm.pos(i, 2);
            s[k] = x1 * x1 + x2 * x2;
            root[k] = std::sqrt(s[k]);
        }
        sines({root, count}, {sine, count});
        for (std::size_t k = 0; k < count; ++k) {
            const double a = square(sine[k]) - 0.5;
            const double b = square(0.001 * s[k] + 1.0);
            // Not the algebraically equal 0.5 + a/b: the rounding differs.
            swarm.fitness(first + static_cast<int>(k)) = 1.0 - (0.5 - a / b);
        }
    }
}

const BenchmarkFunction* findFunction(std::int16_t funType) {
    for (const BenchmarkFunction& function : kBenchmarkFunctions) {
        if (static_cast<std::int16_t>(function.code) == funType) {
            return &function;
        }
    }
    return nullptr;
}

int runDimension(const SwarmParams& params) {
    const BenchmarkFunction* function = findFunction(params.funType);
    return function != nullptr && function->fixedDimension != 0 ? function->fixedDimension
                                                                : params.dimension;
}

void evaluate(const SwarmParams& params, Swarm& swarm, ParticleRange range) {
    if (const BenchmarkFunction* function = findFunction(params.funType)) {
        function->evaluator(swarm, range);
    }
}

}  // namespace corvane
