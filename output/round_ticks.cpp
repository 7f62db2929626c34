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
    // Where the span nears the resolution of its values (a landscape zoomed
    // far in), k + 1 rounds back to k or the next multiple to the last one,
    // and counting on would never end.
    for (double k = first; k * step <= high + step * 1e-9; k += 1.0) {
        const double tick = std::abs(k * step) < step * 1e-9 ? 0.0 : k * step;
        if (!ticks.empty() && !(tick > ticks.back())) {
            break;
        }
        ticks.push_back(tick);
    }
    return ticks;
}

}  // namespace corvane
