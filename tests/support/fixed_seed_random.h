#pragma once

#include <cstdint>
#include <span>

#include "engine/random_source.h"

namespace corvane {

// The real generator whose clock seed is a fixed number, so whole runs
// repeat and a failure replays.
class FixedSeedRandom final : public RandomSource {
public:
    explicit FixedSeedRandom(std::uint64_t seed) : seed_(seed), inner_(seed) {}
    void seedFromClock() override { inner_.seed(seed_); }
    float uniform() override { return inner_.uniform(); }
    void fill(std::span<float> out) override { inner_.fill(out); }

private:
    std::uint64_t seed_;
    Xoshiro128Plus inner_;
};

}  // namespace corvane
