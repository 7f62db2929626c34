#include "engine/benchmarks.h"

#include <cmath>

#include "engine/swarm_state.h"

// Every evaluator works in double, one operation at a time in the order
// written: results must match to the last bit, so no term is regrouped or
// fused. A square is x * x, the correctly rounded square; std::pow(x, 2.0)
// becomes that only when the compiler optimises it, and otherwise calls a
// library pow that is not correctly rounded, so builds would differ.

namespace corvane {

namespace {

double square(double x) { return x * x; }

}  // namespace

void evalf0(Swarm& swarm, int iPopindex) {
    const float* x = swarm.posRow(iPopindex);
    double sum = 0.0;
    for (int d = 0; d < swarm.dimension(); ++d) {
        sum += square(x[d]);
    }
    swarm.fitness(iPopindex) = sum;
}

void evalf1(Swarm& swarm, int iPopindex) {
    const float* x = swarm.posRow(iPopindex);
    double sum = 0.0;
    for (int d = 0; d + 1 < swarm.dimension(); ++d) {
        const double xd = x[d];
        const double bracket = static_cast<double>(x[d + 1]) - square(xd);
        const double term = 100.0 * square(bracket) + square(xd - 1.0);
        sum += term;
    }
    swarm.fitness(iPopindex) = sum;
}

void evalf2(Swarm& swarm, int iPopindex) {
    // Deliberately short of the full 2*pi (6.283185307179586).
    constexpr double kFactor = 6.28318530717958;
    const float* x = swarm.posRow(iPopindex);
    double sum = 0.0;
    for (int d = 0; d < swarm.dimension(); ++d) {
        const double xd = x[d];
        const double c = std::cos(xd * kFactor);
        const double term = (square(xd) + 10.0) - 10.0 * c;
        sum += term;
    }
    swarm.fitness(iPopindex) = sum;
}

void evalf3(Swarm& swarm, int iPopindex) {
    const float* x = swarm.posRow(iPopindex);
    double sum = 0.0;
    double product = 1.0;
    for (int d = 0; d < swarm.dimension(); ++d) {
        const double xd = x[d];
        sum += square(xd);
        product *= std::cos(xd / std::sqrt(static_cast<double>(d + 1)));
    }
    swarm.fitness(iPopindex) = (0.00025 * sum - product) + 1.0;
}

void evalf6(Swarm& swarm, int iPopindex) {
    const double x1 = swarm.pos(iPopindex, 1);
    const double x2 = swarm.pos(iPopindex, 2);
    const double s = x1 * x1 + x2 * x2;
    const double a = square(std::sin(std::sqrt(s))) - 0.5;
    const double b = square(0.001 * s + 1.0);
    // Not the algebraically equal 0.5 + a/b: the rounding differs.
    swarm.fitness(iPopindex) = 1.0 - (0.5 - a / b);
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
        for (int i = range.first; i <= range.last; ++i) {
            function->evaluator(swarm, i);
        }
    }
}

}  // namespace corvane
