#pragma once

#include <span>

namespace corvane {

// The cosine and the sine of every value of x, into out (as long as x; it
// may be x itself), within 1 ulp. They come from SLEEF's consistent
// functions, whose every vector width takes the same steps, so the bits are
// the same on every CPU; the widest vectors this CPU has take them.
void cosines(std::span<const double> x, std::span<double> out);
void sines(std::span<const double> x, std::span<double> out);

}  // namespace corvane
