#pragma once

#include <vector>

namespace corvane {

// The 1, 2 or 5 times a power of ten nearest to rough (rough > 0), by
// ratio.
double roundStep(double rough);

// The multiples of a round step between low and high, about `about` of
// them; a value within a hair of 0 is 0, so labels never read -0 or 1e-17.
std::vector<double> roundTicks(double low, double high, int about);

}  // namespace corvane
