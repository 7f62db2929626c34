#include "output/round_ticks.h"

#include <cmath>

namespace corvane {

double roundStep(double rough) {
    const double decade = std::pow(10.0, std::floor(std::log10(rough)));
    double nearest = decade;
    for (const double mantissa : {2.0, 5.0, 10.0}) {
        const double step = mantissa * decade;
        if (std::abs(std::log(step / rough)) < std::abs(std::log(nearest / rough))) {
            nearest = step;
        }
    }
    return nearest;
}

std::vector<double> roundTicks(double low, double high, int about) {
    std::vector<double> ticks;
    if (!(high > low) || about < 1 || !std::isfinite(high - low)) {
        return ticks;
    }
    const double step = roundStep((high - low) / about);
    const double first = std::ceil(low / step - 1e-9);
    for (double k = first; k * step <= high + step * 1e-9; k += 1.0) {
        const double tick = k * step;
        ticks.push_back(std::abs(tick) < step * 1e-9 ? 0.0 : tick);
    }
    return ticks;
}

}  // namespace corvane
