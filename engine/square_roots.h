#pragma once

#include <span>

namespace corvane {

// The square root of every value of x into out (as long as x; it may be x
// itself), correctly rounded as std::sqrt is, so the same bits, but a
// vector at a time.
void squareRoots(std::span<const double> x, std::span<double> out);

}  // namespace corvane
