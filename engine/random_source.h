#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace corvane {

// The one source of randomness for the engine. The program uses a
// clock-seeded Xoshiro128Plus; tests script the sequence, so every engine
// test is deterministic.
class RandomSource {
public:
    virtual ~RandomSource() = default;

    // Called once at the start of every initialisation, before any draw.
    virtual void seedFromClock() = 0;

    // One uniform draw in [0, 1).
    virtual float uniform() = 0;

    // The next out.size() draws, in order; the same values as that many
    // uniform() calls. Lets the hot loop take a particle's draws at once.
    virtual void fill(std::span<float> out);
};

// xoshiro128+ (Blackman and Vigna); the top 24 bits of each output give a
// float in [0, 1) with every value exactly representable.
class Xoshiro128Plus final : public RandomSource {
public:
    explicit Xoshiro128Plus(std::uint64_t seed = 0x9E3779B97F4A7C15ULL);

    void seed(std::uint64_t value);
    void seedFromClock() override;
    float uniform() override { return static_cast<float>(nextBits() >> 8) * 0x1p-24F; }
    void fill(std::span<float> out) override;

private:
    std::uint32_t nextBits();
    std::uint32_t s_[4]{};
};

}  // namespace corvane
