#include "engine/square_roots.h"

#include <cmath>
#include <cstddef>

#include "engine/vector_clones.h"

namespace corvane {

// Built without errno for a negative value (CMakeLists.txt), which would
// otherwise keep the loop one value at a time; nothing reads errno.
CORVANE_VECTOR_CLONES void squareRoots(std::span<const double> x, std::span<double> out) {
    for (std::size_t k = 0; k < x.size(); ++k) {
        out[k] = std::sqrt(x[k]);
    }
}

}  // namespace corvane
