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
//
// The outputs are made kBuffered at a time by kLanes copies of the generator,
// each kRun steps ahead of the one before and advanced side by side in SIMD
// registers; the sequence is exactly that of one generator stepped in turn.
class Xoshiro128Plus final : public RandomSource {
public:
    explicit Xoshiro128Plus(std::uint64_t seed = 0x9E3779B97F4A7C15ULL);

    void seed(std::uint64_t value);
    void seedFromClock() override;
    float uniform() override { return static_cast<float>(nextBits() >> 8) * 0x1p-24F; }
    void fill(std::span<float> out) override;

    // The raw outputs made and not yet drawn, in order and never none, for a
    // caller that reads them in place and widens them with drawAsDouble;
    // skipBits(n) then draws the first n of them.
    std::span<const std::uint32_t> pendingBits() {
        if (next_ == kBuffered) {
            refill();
        }
        return {buffer_ + next_, kBuffered - next_};
    }
    void skipBits(std::size_t count) { next_ += count; }

    // The draw that uniform() makes of an output, as a double; both are exact.
    static double drawAsDouble(std::uint32_t bits) {
        return static_cast<double>(static_cast<std::int32_t>(bits >> 8U)) * 0x1p-24;
    }

    static constexpr std::size_t kLanes = 8;
    static constexpr std::size_t kRun = 512;
    static constexpr std::size_t kBuffered = kLanes * kRun;

private:
    std::uint32_t nextBits() {
        if (next_ == kBuffered) {
            refill();
        }
        return buffer_[next_++];
    }
    void refill();

    // Word w of copy k is lanes_[w][k].
    std::uint32_t lanes_[4][kLanes]{};
    // The outputs in sequence order.
    std::uint32_t buffer_[kBuffered]{};
    std::size_t next_ = kBuffered;
};

}  // namespace corvane
