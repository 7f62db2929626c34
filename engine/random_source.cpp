#include "engine/random_source.h"

#include <chrono>

namespace corvane {

namespace {

std::uint64_t splitmix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31U);
}

std::uint32_t rotl(std::uint32_t x, unsigned k) { return (x << k) | (x >> (32U - k)); }

}  // namespace

void RandomSource::fill(std::span<float> out) {
    for (float& r : out) {
        r = uniform();
    }
}

Xoshiro128Plus::Xoshiro128Plus(std::uint64_t seed) { this->seed(seed); }

// splitmix64 spreads any 64-bit value, zero included, over the 128-bit state,
// which then can never be all zero.
void Xoshiro128Plus::seed(std::uint64_t value) {
    const std::uint64_t a = splitmix64(value);
    const std::uint64_t b = splitmix64(value);
    s_[0] = static_cast<std::uint32_t>(a);
    s_[1] = static_cast<std::uint32_t>(a >> 32U);
    s_[2] = static_cast<std::uint32_t>(b);
    s_[3] = static_cast<std::uint32_t>(b >> 32U);
}

// The nanosecond count keeps two Runs in the same second apart; folding in
// the current state keeps them apart even on a coarse clock.
void Xoshiro128Plus::seedFromClock() {
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch();
    const auto nanoseconds = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    const std::uint64_t high = nextBits();
    const std::uint64_t previous = (high << 32U) | nextBits();
    seed(nanoseconds ^ previous);
}

void Xoshiro128Plus::fill(std::span<float> out) {
    for (float& r : out) {
        r = uniform();  // devirtualised: the class is final
    }
}

std::uint32_t Xoshiro128Plus::nextBits() {
    const std::uint32_t result = s_[0] + s_[3];
    const std::uint32_t t = s_[1] << 9U;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11U);
    return result;
}

}  // namespace corvane
