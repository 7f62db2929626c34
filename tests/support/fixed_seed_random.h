#pragma once

#include <cstdint>

#include "engine/random_source.h"

namespace corvane {

// The real generator whose clock seed is a fixed number, so whole runs
// repeat and a failure replays.
class FixedSeedRandom final : public Xoshiro128Plus {
public:
    explicit FixedSeedRandom(std::uint64_t seed) : Xoshiro128Plus(seed), seed_(seed) {}
    void seedFromClock() override { seed(seed_); }

private:
    std::uint64_t seed_;
};

}  // namespace corvane
