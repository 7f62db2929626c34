#pragma once

// The benchmark functions written out once more, one coordinate and one
// value at a time, with SLEEF's one-value cosine and sine: the plain
// reading the engine's blocks of values must agree with bit for bit.

#include <sleef.h>

#include <cmath>

#include "engine/benchmarks.h"

namespace corvane::testing {

// The fitness of the position x of dimension coordinates.
inline double scalarFitness(FunctionCode function, const float* x, int dimension) {
    double sum = 0.0;
    switch (function) {
        case FunctionCode::sphere:
            for (int d = 0; d < dimension; ++d) {
                sum += static_cast<double>(x[d]) * x[d];
            }
            return sum;
        case FunctionCode::rosenbrock:
            for (int d = 0; d + 1 < dimension; ++d) {
                const double xd = x[d];
                const double bracket = x[d + 1] - xd * xd;
                sum += 100.0 * (bracket * bracket) + (xd - 1.0) * (xd - 1.0);
            }
            return sum;
        case FunctionCode::rastrigin:
            for (int d = 0; d < dimension; ++d) {
                const double xd = x[d];
                sum += (xd * xd + 10.0) - 10.0 * Sleef_cinz_cosd1_u10purec(xd * 6.28318530717958);
            }
            return sum;
        case FunctionCode::griewank: {
            double product = 1.0;
            for (int d = 1; d <= dimension; ++d) {
                const double xd = x[d - 1];
                sum += xd * xd;
                product *= Sleef_cinz_cosd1_u10purec(xd / std::sqrt(static_cast<double>(d)));
            }
            return (0.00025 * sum - product) + 1.0;
        }
        case FunctionCode::schafferF6: {
            const double s = static_cast<double>(x[0]) * x[0] + static_cast<double>(x[1]) * x[1];
            const double sine = Sleef_cinz_sind1_u10purec(std::sqrt(s));
            const double denominator = 0.001 * s + 1.0;
            return 1.0 - (0.5 - (sine * sine - 0.5) / (denominator * denominator));
        }
        case FunctionCode::none:
            break;
    }
    return 0.0;
}

}  // namespace corvane::testing
