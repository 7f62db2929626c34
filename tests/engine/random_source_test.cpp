#include "engine/random_source.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "tests/engine/each_xoshiro_step.h"
#include "tests/engine/scripted_random.h"
#include "tests/engine/swarm_digest.h"

namespace corvane {
namespace {

// The buffered generator on each SIMD step it can fill its buffer with.
class Xoshiro128PlusStep : public testing::EachXoshiroStep {};

INSTANTIATE_TEST_SUITE_P(EachStep, Xoshiro128PlusStep, testing::kEachXoshiroStep,
                         testing::xoshiroStepName);

// Draws of seed 12345 from an independent implementation of splitmix64 and
// xoshiro128+, as multiples of 2^-24 (the first four outputs, top 24 bits).
TEST_P(Xoshiro128PlusStep, MatchesReferenceDraws) {
    Xoshiro128Plus random(12345);
    onStep(random);
    const std::array<double, 4> expected{14565358, 12231735, 7185920, 15039018};
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(random.uniform(), expected[k] * 0x1p-24) << "draw " << k;
    }
}

TEST_P(Xoshiro128PlusStep, DrawsAreMultiplesOfTwoToTheMinus24InUnitInterval) {
    Xoshiro128Plus random(7);
    onStep(random);
    for (int k = 0; k < 10000; ++k) {
        const float r = random.uniform();
        ASSERT_GE(r, 0.0F);
        ASSERT_LT(r, 1.0F);
        const double scaled = static_cast<double>(r) * 0x1p24;
        ASSERT_EQ(scaled, std::floor(scaled)) << r;
    }
}

TEST(Xoshiro128Plus, SameSeedGivesSameSequenceAndOthersDiffer) {
    Xoshiro128Plus a(42);
    Xoshiro128Plus b(7);
    b.seed(42);
    Xoshiro128Plus c(43);
    bool differs = false;
    for (int k = 0; k < 100; ++k) {
        const float r = a.uniform();
        ASSERT_EQ(r, b.uniform()) << "draw " << k;
        differs = differs || r != c.uniform();
    }
    EXPECT_TRUE(differs);
}

TEST(Xoshiro128Plus, FillEqualsRepeatedUniform) {
    Xoshiro128Plus filled(99);
    Xoshiro128Plus single(99);
    for (std::size_t size : {1U, 3U, 7U, 64U}) {
        std::vector<float> out(size);
        filled.fill(out);
        for (std::size_t k = 0; k < size; ++k) {
            ASSERT_EQ(out[k], single.uniform()) << "size " << size << ", draw " << k;
        }
    }
}

// Over a hundred refills, whichever way the draws are taken, the buffered
// copies give exactly one generator's sequence.
TEST_P(Xoshiro128PlusStep, MatchesThePlainSequenceAcrossBufferEnds) {
    constexpr long long kDraws = 100 * static_cast<long long>(Xoshiro128Plus::kBuffered);
    for (const std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{12345}}) {
        EXPECT_GE(testing::matchingDraws(seed, kDraws, GetParam()), kDraws) << "seed " << seed;
    }
}

// A jump lands where stepping would: inside the buffer, at and across its
// end, whole buffers on from a partly read one, and far beyond; ahead()
// leaves its origin where it was.
TEST_P(Xoshiro128PlusStep, DiscardAndAheadLandWhereSteppingWould) {
    struct Row {
        std::size_t drawnFirst;
        std::uint64_t skipped;
    };
    constexpr std::size_t kBuffered = Xoshiro128Plus::kBuffered;
    std::vector<Row> rows = {
        // Nothing and one draw; about the first buffer end.
        {0, 0},
        {0, 1},
        {0, kBuffered - 1},
        {0, kBuffered},
        {0, kBuffered + 1},
        // From inside a buffer to its end and one past it, and on into the
        // buffer after next.
        {5, kBuffered - 5},
        {5, kBuffered - 4},
        {kBuffered * 31 / 32, kBuffered * 5 / 4},
        // From a fully read buffer, whole buffers on; and many buffers and a
        // part, and far beyond.
        {kBuffered, 6 * kBuffered},
        {3, 30 * kBuffered + kBuffered / 7},
        {17, 1000 * kBuffered + kBuffered * 2 / 3},
    };
    // The same place in a later buffer, and a draw either side of it.
    for (const std::size_t drawnFirst : {std::size_t{1}, kBuffered / 2, kBuffered - 1}) {
        for (const std::uint64_t buffers : {1U, 3U}) {
            for (const std::uint64_t skipped :
                 {buffers * kBuffered - 1, buffers * kBuffered, buffers * kBuffered + 1}) {
                rows.push_back({drawnFirst, skipped});
            }
        }
    }
    for (const Row& row : rows) {
        Xoshiro128Plus origin(2026);
        onStep(origin);
        testing::PlainXoshiro stepping(2026);
        for (std::size_t k = 0; k < row.drawnFirst; ++k) {
            ASSERT_EQ(origin.uniform(), stepping.uniform());
        }
        Xoshiro128Plus jumping = origin;
        const std::unique_ptr<RandomSource> ahead = origin.ahead(row.skipped);
        jumping.discard(row.skipped);
        testing::PlainXoshiro unmoved = stepping;
        EXPECT_EQ(origin.uniform(), unmoved.uniform()) << "ahead() moved its origin";
        stepping.discard(row.skipped);
        // Past the next buffer end wherever the jump landed.
        for (std::size_t k = 0; k < kBuffered + kBuffered / 4; ++k) {
            const float expected = stepping.uniform();
            ASSERT_EQ(jumping.uniform(), expected)
                << "after " << row.drawnFirst << " + " << row.skipped << ", draw " << k;
            ASSERT_EQ(ahead->uniform(), expected)
                << "ahead " << row.drawnFirst << " + " << row.skipped << ", draw " << k;
        }
    }
}

TEST(RandomSource, DefaultFillTakesUniformDrawsInOrder) {
    testing::ScriptedRandom random({0.25F, 0.5F, 0.75F, 0.125F, 0.375F});
    std::vector<float> out(4);
    random.fill(out);
    EXPECT_EQ(out, (std::vector<float>{0.25F, 0.5F, 0.75F, 0.125F}));
    EXPECT_EQ(random.uniform(), 0.375F);
    EXPECT_EQ(random.draws, 5U);
}

TEST(RandomSource, DefaultTakeWritesTheNextDrawsIntoScratch) {
    testing::ScriptedRandom random({0.25F, 0.5F, 0.75F, 0.125F});
    std::vector<float> scratch(3);
    const std::span<const float> taken = random.take(scratch);
    EXPECT_EQ(taken.data(), scratch.data());
    EXPECT_EQ(std::vector<float>(taken.begin(), taken.end()),
              (std::vector<float>{0.25F, 0.5F, 0.75F}));
    EXPECT_EQ(random.uniform(), 0.125F);
}

// The scripted source is sized to the draws a step should take; one more
// is a fault in the step, not a value to make up.
TEST(RandomSource, ScriptRunningDryFailsTheTest) {
    testing::ScriptedRandom random({0.25F});
    random.uniform();
    EXPECT_NONFATAL_FAILURE(random.uniform(), "ran dry");
    EXPECT_EQ(random.remaining(), 0U);
}

}  // namespace
}  // namespace corvane
