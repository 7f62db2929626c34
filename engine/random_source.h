#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace corvane {

// The one source of randomness for the engine. The program uses a
// Xoshiro128Plus that every Run seeds afresh; tests script the sequence, so
// every engine test is deterministic.
class RandomSource {
public:
    virtual ~RandomSource() = default;

    // Called once at the start of every initialisation, before any draw;
    // the same seed gives the same sequence.
    virtual void seed(std::uint64_t value) = 0;

    // One uniform draw in [0, 1).
    virtual float uniform() = 0;

    // The next out.size() draws, in order; the same values as that many
    // uniform() calls.
    virtual void fill(std::span<float> out);

    // The next scratch.size() draws, in order, as fill() gives them: where
    // a generator already holds them, in place, otherwise written into
    // scratch. The span is good until the next draw. Lets the hot loop take
    // a block of draws without copying them.
    virtual std::span<const float> take(std::span<float> scratch);

    // Skips the next count draws, as that many uniform() calls would.
    virtual void discard(std::uint64_t count);

    // A source that hands out this one's draws from offset on, while this
    // one stays where it is; lets a worker start the shared sequence at the
    // draws of its own particles. Safe to call from several threads at once.
    virtual std::unique_ptr<RandomSource> ahead(std::uint64_t offset) const = 0;
};

// xoshiro128+ (Blackman and Vigna); the top 24 bits of each output give a
// float in [0, 1) with every value exactly representable.
//
// The draws are made kBuffered at a time by kLanes copies of the generator,
// each kRun steps ahead of the one before and advanced side by side in SIMD
// registers; the sequence is exactly that of one generator stepped in turn.
class Xoshiro128Plus : public RandomSource {
public:
    explicit Xoshiro128Plus(std::uint64_t seed = 0x9E3779B97F4A7C15ULL);

    void seed(std::uint64_t value) override;
    float uniform() override {
        if (next_ == kBuffered) {
            refill();
        }
        return buffer_[next_++];
    }
    void fill(std::span<float> out) override;
    std::span<const float> take(std::span<float> scratch) override;
    // Jumps, in time independent of count.
    void discard(std::uint64_t count) override;
    std::unique_ptr<RandomSource> ahead(std::uint64_t offset) const override;

    static constexpr std::size_t kLanes = 8;
    static constexpr std::size_t kRun = 512;
    static constexpr std::size_t kBuffered = kLanes * kRun;

private:
    friend void useXoshiroStep(Xoshiro128Plus& random, std::size_t step);

    void refill();

    // Word w of copy k is lanes_[w][k]. Copy k stands k runs past the
    // first draw of the next buffer.
    std::uint32_t lanes_[4][kLanes]{};
    // The draws in sequence order.
    float buffer_[kBuffered]{};
    std::size_t next_ = kBuffered;
    // The SIMD step refill() runs (engine/xoshiro_steps.h): the widest this
    // CPU has, unless a test named another.
    std::uint8_t step_ = 0;
};

}  // namespace corvane
