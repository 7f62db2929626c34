#include "engine/random_source.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <span>

#include "engine/xoshiro_steps.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CORVANE_X86_AVX2_PATH 1
#include <immintrin.h>
#endif

namespace corvane {

namespace {

constexpr std::size_t kLanes = Xoshiro128Plus::kLanes;
constexpr std::size_t kRun = Xoshiro128Plus::kRun;

std::uint64_t splitmix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31U);
}

// One generator's state, stepped on its own: for seeding the copies and for
// building the jump table.
struct State {
    std::uint32_t word[4];
};

constexpr void advance(State& s) {
    const std::uint32_t t = s.word[1] << 9U;
    s.word[2] ^= s.word[0];
    s.word[3] ^= s.word[1];
    s.word[1] ^= s.word[2];
    s.word[0] ^= s.word[3];
    s.word[2] ^= t;
    s.word[3] = (s.word[3] << 11U) | (s.word[3] >> 21U);
}

using Lanes = std::uint32_t[4][kLanes];

// Four copies at a time in the compiler's generic vectors, which GCC and
// Clang map to SSE2 on x86-64 and NEON on ARM without any target flag.
using Vector4 = std::uint32_t __attribute__((vector_size(16)));
using Signed4 = std::int32_t __attribute__((vector_size(16)));
using Float4 = float __attribute__((vector_size(16)));

Vector4 load4(const std::uint32_t* from) {
    Vector4 v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

void store4(std::uint32_t* to, Vector4 v) { std::memcpy(to, &v, sizeof v); }

// The draws of four outputs: the top 24 bits, scaled exactly into [0, 1).
// Below 2^24 the signed conversion is exact and is the one SIMD units have.
void storeDraws4(float* to, Vector4 bits) {
    const Float4 draws =
        __builtin_convertvector(__builtin_convertvector(bits >> 8U, Signed4), Float4) * 0x1p-24F;
    std::memcpy(to, &draws, sizeof draws);
}

// Steps copies first..first+3 through their runs. Four steps at a time, the
// 4 x 4 block of outputs is transposed so each copy's run lands in order.
void runFourCopies(Lanes& lanes, std::size_t first, float* out) {
    Vector4 s0 = load4(&lanes[0][first]);
    Vector4 s1 = load4(&lanes[1][first]);
    Vector4 s2 = load4(&lanes[2][first]);
    Vector4 s3 = load4(&lanes[3][first]);
    for (std::size_t j = 0; j < kRun; j += 4) {
        Vector4 step[4];
        for (Vector4& o : step) {
            o = s0 + s3;
            const Vector4 t = s1 << 9U;
            s2 ^= s0;
            s3 ^= s1;
            s1 ^= s2;
            s0 ^= s3;
            s2 ^= t;
            s3 = (s3 << 11U) | (s3 >> 21U);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            storeDraws4(out + (first + k) * kRun + j,
                        Vector4{step[0][k], step[1][k], step[2][k], step[3][k]});
        }
    }
    store4(&lanes[0][first], s0);
    store4(&lanes[1][first], s1);
    store4(&lanes[2][first], s2);
    store4(&lanes[3][first], s3);
}

void runCopies(Lanes& lanes, float* out) {
    for (std::size_t first = 0; first < kLanes; first += 4) {
        runFourCopies(lanes, first, out);
    }
}

#ifdef CORVANE_X86_AVX2_PATH
// All eight copies in one AVX2 register per state word. The transpose works
// within each 128-bit half, so copies k and k + 4 come out of one register.
__attribute__((target("avx2"))) void runCopiesAvx2(Lanes& lanes, float* out) {
    static_assert(kLanes == 8);
    __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes[0]));
    __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes[1]));
    __m256i s2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes[2]));
    __m256i s3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes[3]));
    for (std::size_t j = 0; j < kRun; j += 4) {
        __m256i step[4];
        for (__m256i& o : step) {
            o = _mm256_add_epi32(s0, s3);
            const __m256i t = _mm256_slli_epi32(s1, 9);
            s2 = _mm256_xor_si256(s2, s0);
            s3 = _mm256_xor_si256(s3, s1);
            s1 = _mm256_xor_si256(s1, s2);
            s0 = _mm256_xor_si256(s0, s3);
            s2 = _mm256_xor_si256(s2, t);
            s3 = _mm256_or_si256(_mm256_slli_epi32(s3, 11), _mm256_srli_epi32(s3, 21));
        }
        const __m256i low01 = _mm256_unpacklo_epi32(step[0], step[1]);
        const __m256i high01 = _mm256_unpackhi_epi32(step[0], step[1]);
        const __m256i low23 = _mm256_unpacklo_epi32(step[2], step[3]);
        const __m256i high23 = _mm256_unpackhi_epi32(step[2], step[3]);
        const __m256i runs[4] = {
            _mm256_unpacklo_epi64(low01, low23),
            _mm256_unpackhi_epi64(low01, low23),
            _mm256_unpacklo_epi64(high01, high23),
            _mm256_unpackhi_epi64(high01, high23),
        };
        for (std::size_t k = 0; k < 4; ++k) {
            const __m256 draws = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(runs[k], 8)),
                                               _mm256_set1_ps(0x1p-24F));
            _mm_storeu_ps(out + k * kRun + j, _mm256_castps256_ps128(draws));
            _mm_storeu_ps(out + (k + 4) * kRun + j, _mm256_extractf128_ps(draws, 1));
        }
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes[0]), s0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes[1]), s1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes[2]), s2);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes[3]), s3);
}

bool hasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

bool runsEverywhere() { return true; }

constexpr XoshiroStep kSteps[] = {
    {"generic", runsEverywhere, runCopies},
#ifdef CORVANE_X86_AVX2_PATH
    {"avx2", hasAvx2, runCopiesAvx2},
#endif
};

std::uint8_t widestStepHere() {
    static const std::uint8_t widest = [] {
        std::uint8_t step = 0;
        for (std::uint8_t k = 0; k < std::size(kSteps); ++k) {
            if (kSteps[k].runsHere()) {
                step = k;
            }
        }
        return step;
    }();
    return widest;
}

// After its run each copy stands where the next one began; the next buffer
// starts kLanes - 1 runs further on.
constexpr std::size_t kJumpSteps = (kLanes - 1) * kRun;

// The step is linear over GF(2), so a fixed number of steps is one
// 128 x 128 bit matrix. Entry [n][v] is the image of the state whose only
// set bits are the nibble v at nibble position n; a jump is the XOR of 32
// entries.
struct JumpTable {
    std::uint32_t entry[32][16][4];
};

JumpTable makeJumpTable(std::size_t steps) {
    State column[128]{};
    for (int bit = 0; bit < 128; ++bit) {
        State& s = column[bit];
        s.word[bit / 32] = 1U << (bit % 32);
        for (std::size_t step = 0; step < steps; ++step) {
            advance(s);
        }
    }
    JumpTable table{};
    for (int nibble = 0; nibble < 32; ++nibble) {
        for (unsigned v = 0; v < 16; ++v) {
            for (int b = 0; b < 4; ++b) {
                if (((v >> b) & 1U) != 0) {
                    for (int w = 0; w < 4; ++w) {
                        table.entry[nibble][v][w] ^= column[4 * nibble + b].word[w];
                    }
                }
            }
        }
    }
    return table;
}

Vector4 imageUnder(const JumpTable& table, const std::uint32_t (&word)[4]) {
    Vector4 image{};
    for (int w = 0; w < 4; ++w) {
        for (int q = 0; q < 8; ++q) {
            const unsigned v = (word[w] >> (4 * q)) & 15U;
            image ^= load4(table.entry[8 * w + q][v]);
        }
    }
    return image;
}

void jumpCopies(Lanes& lanes) {
    static const JumpTable table = makeJumpTable(kJumpSteps);
    for (std::size_t k = 0; k < kLanes; ++k) {
        const std::uint32_t word[4] = {lanes[0][k], lanes[1][k], lanes[2][k], lanes[3][k]};
        const Vector4 image = imageUnder(table, word);
        for (int w = 0; w < 4; ++w) {
            lanes[w][k] = image[w];
        }
    }
}

// The step is linear over GF(2): power j holds the images of the 128 unit
// states after 2^j steps, so a jump by any count is at most 64
// matrix-vector products.
struct PowerTable {
    State column[64][128];
};

// A mask per bit rather than a branch: the bits of a state are random.
State applyColumns(const State (&column)[128], const State& s) {
    Vector4 image{};
    for (int bit = 0; bit < 128; ++bit) {
        const std::uint32_t mask = 0U - ((s.word[bit / 32] >> (bit % 32)) & 1U);
        image ^= load4(column[bit].word) & mask;
    }
    return {{image[0], image[1], image[2], image[3]}};
}

std::unique_ptr<PowerTable> makePowerTable() {
    auto table = std::make_unique<PowerTable>();
    for (int bit = 0; bit < 128; ++bit) {
        State& s = table->column[0][bit];
        s.word[bit / 32] = 1U << (bit % 32);
        advance(s);
    }
    for (int j = 1; j < 64; ++j) {
        for (int bit = 0; bit < 128; ++bit) {
            table->column[j][bit] = applyColumns(table->column[j - 1], table->column[j - 1][bit]);
        }
    }
    return table;
}

State jumped(State s, std::uint64_t steps) {
    static const std::unique_ptr<PowerTable> table = makePowerTable();
    for (int j = 0; steps != 0; ++j, steps >>= 1U) {
        if ((steps & 1U) != 0) {
            s = applyColumns(table->column[j], s);
        }
    }
    return s;
}

// Copy 0 jumps; each further copy stands one run past the one before.
void jumpLanes(Lanes& lanes, std::uint64_t steps) {
    static const JumpTable oneRun = makeJumpTable(kRun);
    State s{{lanes[0][0], lanes[1][0], lanes[2][0], lanes[3][0]}};
    s = jumped(s, steps);
    for (std::size_t k = 0; k < kLanes; ++k) {
        if (k > 0) {
            const Vector4 image = imageUnder(oneRun, s.word);
            s = {{image[0], image[1], image[2], image[3]}};
        }
        for (int w = 0; w < 4; ++w) {
            lanes[w][k] = s.word[w];
        }
    }
}

}  // namespace

void RandomSource::discard(std::uint64_t count) {
    for (std::uint64_t k = 0; k < count; ++k) {
        uniform();
    }
}

void RandomSource::fill(std::span<float> out) {
    for (float& r : out) {
        r = uniform();
    }
}

std::span<const float> RandomSource::take(std::span<float> scratch) {
    fill(scratch);
    return scratch;
}

std::span<const XoshiroStep> xoshiroSteps() { return kSteps; }

void useXoshiroStep(Xoshiro128Plus& random, std::size_t step) {
    random.step_ = static_cast<std::uint8_t>(step);
}

Xoshiro128Plus::Xoshiro128Plus(std::uint64_t seed) : step_(widestStepHere()) { this->seed(seed); }

// splitmix64 spreads any 64-bit value, zero included, over the 128-bit state,
// which then can never be all zero. Copy k starts k runs on.
void Xoshiro128Plus::seed(std::uint64_t value) {
    const std::uint64_t a = splitmix64(value);
    const std::uint64_t b = splitmix64(value);
    State s{{static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32U),
             static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(b >> 32U)}};
    for (std::size_t k = 0; k < kLanes; ++k) {
        for (int w = 0; w < 4; ++w) {
            lanes_[w][k] = s.word[w];
        }
        for (std::size_t step = 0; step < kRun; ++step) {
            advance(s);
        }
    }
    next_ = kBuffered;
}

// The nanosecond count keeps two Runs in the same second apart; folding in
// the current state keeps them apart even on a coarse clock.
void Xoshiro128Plus::seedFromClock() {
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch();
    const auto nanoseconds = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    const std::uint64_t previous = (std::uint64_t{lanes_[0][0]} << 32U) | lanes_[1][0];
    seed(nanoseconds ^ previous);
}

void Xoshiro128Plus::fill(std::span<float> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        if (next_ == kBuffered) {
            refill();
        }
        const std::size_t count = std::min(out.size() - done, kBuffered - next_);
        std::copy_n(buffer_ + next_, count, out.data() + done);
        next_ += count;
        done += count;
    }
}

std::span<const float> Xoshiro128Plus::take(std::span<float> scratch) {
    if (next_ == kBuffered) {
        refill();
    }
    if (scratch.size() <= kBuffered - next_) {
        const std::span<const float> draws{buffer_ + next_, scratch.size()};
        next_ += scratch.size();
        return draws;
    }
    // The buffer ends inside the block.
    fill(scratch);
    return scratch;
}

void Xoshiro128Plus::discard(std::uint64_t count) {
    const std::size_t pending = kBuffered - next_;
    if (count <= pending) {
        next_ += count;
        return;
    }
    jumpLanes(lanes_, count - pending);
    next_ = kBuffered;
}

std::unique_ptr<RandomSource> Xoshiro128Plus::ahead(std::uint64_t offset) const {
    auto source = std::make_unique<Xoshiro128Plus>(*this);
    source->discard(offset);
    return source;
}

void Xoshiro128Plus::refill() {
    kSteps[step_].run(lanes_, buffer_);
    jumpCopies(lanes_);
    next_ = 0;
}

}  // namespace corvane
