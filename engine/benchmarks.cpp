#include "engine/benchmarks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/function_slices.h"
#include "engine/square_roots.h"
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

// The forms over the plane. Each point's terms are formed as the evaluator
// forms them; only the held coordinates' share is added as one sum.
namespace {

double rastriginTerm(double x, double c) { return (square(x) + 10.0) - 10.0 * c; }

void cosinesOf(std::span<const float> x, double factor, std::vector<double>& out) {
    out.resize(x.size());
    for (std::size_t k = 0; k < x.size(); ++k) {
        out[k] = static_cast<double>(x[k]) * factor;
    }
    cosines(out, out);
}

double cosineOf(double x) {
    double value = x;
    cosines({&value, 1}, {&value, 1});
    return value;
}

void squaresOf(std::span<const float> x, std::vector<double>& out) {
    out.resize(x.size());
    std::ranges::transform(x, out.begin(), [](float v) { return square(v); });
}

HeldPart holdSphere(std::span<const float> held) {
    HeldPart part;
    for (const float x : held) {
        part.sum += square(x);
    }
    return part;
}

void sphereColumns(std::span<const float> x1, ColumnTerms& terms) { squaresOf(x1, terms.first); }

void sphereRow(const ColumnTerms& terms, float x2, const HeldPart& held, std::span<double> out) {
    const double second = square(x2);
    for (std::size_t c = 0; c < out.size(); ++c) {
        out[c] = (terms.first[c] + second) + held.sum;
    }
}

double rosenbrockTerm(double xd, double next) {
    const double bracket = next - square(xd);
    return 100.0 * square(bracket) + square(xd - 1.0);
}

HeldPart holdRosenbrock(std::span<const float> held) {
    HeldPart part;
    if (!held.empty()) {
        part.third = held.front();
        part.hasThird = true;
    }
    for (std::size_t d = 0; d + 1 < held.size(); ++d) {
        part.sum += rosenbrockTerm(held[d], held[d + 1]);
    }
    return part;
}

void rosenbrockColumns(std::span<const float> x1, ColumnTerms& terms) {
    squaresOf(x1, terms.first);
    terms.second.resize(x1.size());
    std::ranges::transform(x1, terms.second.begin(),
                           [](float v) { return square(static_cast<double>(v) - 1.0); });
}

void rosenbrockRow(const ColumnTerms& terms, float x2, const HeldPart& held,
                   std::span<double> out) {
    const double link = held.hasThird ? rosenbrockTerm(x2, held.third) : 0.0;
    const double second = x2;
    for (std::size_t c = 0; c < out.size(); ++c) {
        const double bracket = second - terms.first[c];
        out[c] = ((100.0 * square(bracket) + terms.second[c]) + link) + held.sum;
    }
}

HeldPart holdRastrigin(std::span<const float> held) {
    std::vector<double> c;
    cosinesOf(held, RastriginRow::kFactor, c);
    HeldPart part;
    for (std::size_t d = 0; d < held.size(); ++d) {
        part.sum += rastriginTerm(held[d], c[d]);
    }
    return part;
}

void rastriginColumns(std::span<const float> x1, ColumnTerms& terms) {
    cosinesOf(x1, RastriginRow::kFactor, terms.first);
    for (std::size_t c = 0; c < x1.size(); ++c) {
        terms.first[c] = rastriginTerm(x1[c], terms.first[c]);
    }
}

void rastriginRow(const ColumnTerms& terms, float x2, const HeldPart& held, std::span<double> out) {
    const double second =
        rastriginTerm(x2, cosineOf(static_cast<double>(x2) * RastriginRow::kFactor));
    for (std::size_t c = 0; c < out.size(); ++c) {
        out[c] = (terms.first[c] + second) + held.sum;
    }
}

HeldPart holdGriewank(std::span<const float> held) {
    std::vector<double> c(held.size());
    GriewankRow::arguments(held.data(), 2, held.size(), c.data());
    cosines(c, c);
    HeldPart part;
    for (std::size_t d = 0; d < held.size(); ++d) {
        part.sum += square(held[d]);
        part.product *= c[d];
    }
    return part;
}

void griewankColumns(std::span<const float> x1, ColumnTerms& terms) {
    squaresOf(x1, terms.first);
    // Over the square root of 1, which changes nothing.
    cosinesOf(x1, 1.0, terms.second);
}

void griewankRow(const ColumnTerms& terms, float x2, const HeldPart& held, std::span<double> out) {
    double argument = 0.0;
    GriewankRow::arguments(&x2, 1, 1, &argument);
    const double c2 = cosineOf(argument);
    const double second = square(x2);
    for (std::size_t c = 0; c < out.size(); ++c) {
        const double sum = (terms.first[c] + second) + held.sum;
        const double product = (terms.second[c] * c2) * held.product;
        out[c] = (0.00025 * sum - product) + 1.0;
    }
}

HeldPart holdNothing(std::span<const float> /*held*/) { return {}; }

void schafferColumns(std::span<const float> x1, ColumnTerms& terms) { squaresOf(x1, terms.first); }

void schafferRow(const ColumnTerms& terms, float x2, const HeldPart& /*held*/,
                 std::span<double> out) {
    const double second = static_cast<double>(x2) * static_cast<double>(x2);
    double s[kTrigBlock];
    double sine[kTrigBlock];
    for (std::size_t first = 0; first < out.size(); first += kTrigBlock) {
        const std::size_t count = std::min(kTrigBlock, out.size() - first);
        for (std::size_t k = 0; k < count; ++k) {
            s[k] = terms.first[first + k] + second;
        }
        squareRoots({s, count}, {sine, count});
        sines({sine, count}, {sine, count});
        for (std::size_t k = 0; k < count; ++k) {
            const double a = square(sine[k]) - 0.5;
            const double b = square(0.001 * s[k] + 1.0);
            out[first + k] = 1.0 - (0.5 - a / b);
        }
    }
}

}  // namespace

const SliceForm kSphereSlice{&holdSphere, &sphereColumns, &sphereRow};
const SliceForm kRosenbrockSlice{&holdRosenbrock, &rosenbrockColumns, &rosenbrockRow};
const SliceForm kRastriginSlice{&holdRastrigin, &rastriginColumns, &rastriginRow};
const SliceForm kGriewankSlice{&holdGriewank, &griewankColumns, &griewankRow};
const SliceForm kSchafferF6Slice{&holdNothing, &schafferColumns, &schafferRow};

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
