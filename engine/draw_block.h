#pragma once

#include <cstddef>

namespace corvane {

// Initialisation and the generation work through a particle's row this many
// coordinates at a time, with the block's draws in a scratch array on the
// stack: no row allocates, and a long row's draws never outgrow the cache.
inline constexpr std::size_t kBlockCoordinates = 256;

}  // namespace corvane
