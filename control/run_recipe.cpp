/*
 * Turns the system clock's time since its epoch, in nanoseconds, into a run's seed.
 */
#include "control/run_recipe.h"

#include <chrono>

namespace corvane {

std::uint64_t clockSeed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

}  // namespace corvane
