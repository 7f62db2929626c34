#include "engine/random_source.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <span>
#include <utility>

#include "engine/xoshiro_steps.h"

namespace corvane {

namespace {

constexpr std::size_t kLanes = Xoshiro128Plus::kLanes;
constexpr std::size_t kRun = Xoshiro128Plus::kRun;

using Lanes = std::uint32_t[4][kLanes];

std::uint64_t splitmix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31U);
}

// The one xoshiro128+ step, of one generator in std::uint32_t words or of
// several side by side in vectors of them; out gets their outputs. Inlined
// into each caller, so it is built for the caller's target.
template <typename Word>
[[gnu::always_inline]] inline void step(Word (&s)[4], Word& out) {
    out = s[0] + s[3];
    const Word t = s[1] << 9U;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = (s[3] << 11U) | (s[3] >> 21U);
}

// Width copies side by side in the compiler's generic vectors, which GCC and
// Clang map to the registers of the target the code is built for: SSE2 on
// x86-64 and NEON on ARM without any flag, AVX2 under its attribute.
template <std::size_t Width>
using Words [[gnu::vector_size(4 * Width)]] = std::uint32_t;
template <std::size_t Width>
using SignedWords [[gnu::vector_size(4 * Width)]] = std::int32_t;
template <std::size_t Width>
using Floats [[gnu::vector_size(4 * Width)]] = float;

// Lane i of a and b interleaved within each group of four lanes, as the
// unpack instructions of SSE2 and AVX2 do: `size` lanes of a, then as many
// of b, from the lower half of the group or from its upper half.
constexpr int interleavedLane(std::size_t width, std::size_t size, bool upper, std::size_t i) {
    const std::size_t block = (i % 4) / size;
    const std::size_t lane = (block / 2) * size + i % size + (upper ? 2 : 0);
    return static_cast<int>((i / 4) * 4 + lane + (block % 2) * width);
}

template <std::size_t Width, std::size_t Size, bool Upper, std::size_t... I>
[[gnu::always_inline]] inline void interleave(const Words<Width>& a, const Words<Width>& b,
                                              Words<Width>& out,
                                              std::index_sequence<I...> /*lanes*/) {
    out = __builtin_shufflevector(a, b, interleavedLane(Width, Size, Upper, I)...);
}

template <std::size_t Width, std::size_t Size, bool Upper>
[[gnu::always_inline]] inline void interleave(const Words<Width>& a, const Words<Width>& b,
                                              Words<Width>& out) {
    interleave<Width, Size, Upper>(a, b, out, std::make_index_sequence<Width>{});
}

// The same, read and written at any address, as the unaligned load and store
// instructions do. Clang keeps the lower alignment of a class member, not of
// an alias template.
template <std::size_t Width>
struct Unaligned {
    using Words [[gnu::vector_size(4 * Width), gnu::aligned(4), gnu::may_alias]] = std::uint32_t;
};
using UnalignedFloats4 [[gnu::vector_size(16), gnu::aligned(4), gnu::may_alias]] = float;

// Lane group g of draws, four lanes, goes to out + 4 g kRun.
template <std::size_t Width, std::size_t... Group>
[[gnu::always_inline]] inline void storeGroups(const Floats<Width>& draws, float* out,
                                               std::index_sequence<Group...> /*groups*/) {
    ((*reinterpret_cast<UnalignedFloats4*>(out + 4 * Group * kRun) = __builtin_shufflevector(
          draws, draws, 4 * Group, 4 * Group + 1, 4 * Group + 2, 4 * Group + 3)),
     ...);
}

// Four outputs of each of Width copies, output[n] holding step n of every
// copy, go to the copies' runs in order: out + c * kRun is copy c's. The
// 4 x 4 blocks are transposed in registers; the draws are the top 24 bits,
// scaled exactly into [0, 1) (below 2^24 the signed conversion is exact and
// is the one SIMD units have).
template <std::size_t Width>
[[gnu::always_inline]] inline void storeDraws(const Words<Width> (&output)[4], float* out) {
    Words<Width> low01;
    Words<Width> high01;
    Words<Width> low23;
    Words<Width> high23;
    interleave<Width, 1, false>(output[0], output[1], low01);
    interleave<Width, 1, true>(output[0], output[1], high01);
    interleave<Width, 1, false>(output[2], output[3], low23);
    interleave<Width, 1, true>(output[2], output[3], high23);
    // runs[r] holds the four outputs of copies r, r + 4, ...
    Words<Width> runs[4];
    interleave<Width, 2, false>(low01, low23, runs[0]);
    interleave<Width, 2, true>(low01, low23, runs[1]);
    interleave<Width, 2, false>(high01, high23, runs[2]);
    interleave<Width, 2, true>(high01, high23, runs[3]);
    for (std::size_t r = 0; r < 4; ++r) {
        const Floats<Width> draws =
            __builtin_convertvector(__builtin_convertvector(runs[r] >> 8U, SignedWords<Width>),
                                    Floats<Width>) *
            0x1p-24F;
        storeGroups<Width>(draws, out + r * kRun, std::make_index_sequence<Width / 4>{});
    }
}

// Steps every copy through its run, Width copies at a time.
template <std::size_t Width>
[[gnu::always_inline]] inline void runCopies(Lanes& lanes, float* out) {
    static_assert(kLanes % Width == 0 && Width % 4 == 0 && kRun % 4 == 0);
    for (std::size_t first = 0; first < kLanes; first += Width) {
        Words<Width> s[4];
        for (std::size_t w = 0; w < 4; ++w) {
            s[w] = *reinterpret_cast<const typename Unaligned<Width>::Words*>(&lanes[w][first]);
        }
        for (std::size_t j = 0; j < kRun; j += 4) {
            Words<Width> output[4];
            for (Words<Width>& o : output) {
                step(s, o);
            }
            storeDraws<Width>(output, out + first * kRun + j);
        }
        for (std::size_t w = 0; w < 4; ++w) {
            *reinterpret_cast<typename Unaligned<Width>::Words*>(&lanes[w][first]) = s[w];
        }
    }
}

// Four copies at a time: SSE2 on x86-64 and NEON on ARM, which every such
// CPU has.
void runCopiesGeneric(Lanes& lanes, float* out) { runCopies<4>(lanes, out); }

bool runsEverywhere() { return true; }

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CORVANE_X86_AVX2_STEP 1

// All eight copies in one register per state word.
__attribute__((target("avx2"))) void runCopiesAvx2(Lanes& lanes, float* out) {
    runCopies<8>(lanes, out);
}

bool hasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

constexpr XoshiroStep kSteps[] = {
    {"generic", runsEverywhere, runCopiesGeneric},
#ifdef CORVANE_X86_AVX2_STEP
    {"avx2", hasAvx2, runCopiesAvx2},
#endif
};

std::uint8_t widestStepHere() {
    static const std::uint8_t widest = [] {
        std::size_t step = 0;
        for (std::size_t k = 0; k < std::size(kSteps); ++k) {
            if (kSteps[k].runsHere()) {
                step = k;
            }
        }
        return static_cast<std::uint8_t>(step);
    }();
    return widest;
}

// One generator's state.
struct State {
    std::uint32_t word[4];
};

// The step is linear over GF(2), so any number of steps is one 128 x 128 bit
// matrix. Entry [q][v] is the image of the state whose only set bits are the
// nibble v at nibble position q, so a jump is the XOR of 32 entries.
struct Jump {
    std::uint32_t entry[32][16][4];
};

State jumped(const Jump& jump, const State& s) {
    Words<4> image{};
    for (std::size_t w = 0; w < 4; ++w) {
        for (std::size_t q = 0; q < 8; ++q) {
            Words<4> entry;
            std::memcpy(&entry, jump.entry[8 * w + q][(s.word[w] >> (4 * q)) & 15U], sizeof entry);
            image ^= entry;
        }
    }
    return {{image[0], image[1], image[2], image[3]}};
}

// The state whose only set bit is bit % 32 of word bit / 32.
State unitState(std::size_t bit) {
    State s{};
    s.word[bit / 32] = 1U << (bit % 32);
    return s;
}

// The image of unitState(bit).
State column(const Jump& jump, std::size_t bit) {
    const auto& entry = jump.entry[bit / 4][1U << (bit % 4)];
    return {{entry[0], entry[1], entry[2], entry[3]}};
}

// The jump that maps unitState(bit) to image(bit).
template <typename Image>
std::unique_ptr<Jump> jumpWithColumns(Image image) {
    auto jump = std::make_unique<Jump>();
    for (std::size_t q = 0; q < 32; ++q) {
        State columns[4];
        for (std::size_t b = 0; b < 4; ++b) {
            columns[b] = image(4 * q + b);
        }
        for (unsigned v = 1; v < 16; ++v) {
            // v less its lowest bit, already made, plus that bit's column.
            const auto low = static_cast<unsigned>(__builtin_ctz(v));
            for (std::size_t w = 0; w < 4; ++w) {
                jump->entry[q][v][w] = jump->entry[q][v & (v - 1)][w] ^ columns[low].word[w];
            }
        }
    }
    return jump;
}

// a's steps, then b's.
std::unique_ptr<Jump> composed(const Jump& a, const Jump& b) {
    return jumpWithColumns([&](std::size_t bit) { return jumped(b, column(a, bit)); });
}

std::unique_ptr<Jump> oneStep() {
    return jumpWithColumns([](std::size_t bit) {
        State s = unitState(bit);
        std::uint32_t output = 0;
        step(s.word, output);
        return s;
    });
}

// The jump by steps (1 or more), squared up from one step; only the result
// is kept.
std::unique_ptr<Jump> jumpBy(std::uint64_t steps) {
    std::unique_ptr<Jump> power = oneStep();
    std::unique_ptr<Jump> result;
    for (;;) {
        if ((steps & 1U) != 0) {
            result = result ? composed(*result, *power) : std::make_unique<Jump>(*power);
        }
        steps >>= 1U;
        if (steps == 0) {
            return result;
        }
        power = composed(*power, *power);
    }
}

// The jumps by 2^j steps for j from 0 to 63, so a jump by any count is one
// product per set bit. Built on the first discard: a run whose draws all
// come in turn never needs it.
class Powers {
public:
    Powers() {
        power_[0] = oneStep();
        for (std::size_t j = 1; j < 64; ++j) {
            power_[j] = composed(*power_[j - 1], *power_[j - 1]);
        }
    }

    State advanced(State s, std::uint64_t steps) const {
        for (std::size_t j = 0; steps != 0; ++j, steps >>= 1U) {
            if ((steps & 1U) != 0) {
                s = jumped(*power_[j], s);
            }
        }
        return s;
    }

private:
    std::unique_ptr<Jump> power_[64];
};

State advanced(State s, std::uint64_t steps) {
    static const Powers powers;
    return powers.advanced(s, steps);
}

// Copy 0 stands at first, each further copy one run past the one before.
void placeCopies(Lanes& lanes, State first) {
    static const std::unique_ptr<Jump> oneRun = jumpBy(kRun);
    for (std::size_t k = 0; k < kLanes; ++k) {
        if (k > 0) {
            first = jumped(*oneRun, first);
        }
        for (std::size_t w = 0; w < 4; ++w) {
            lanes[w][k] = first.word[w];
        }
    }
}

State copyOf(const Lanes& lanes, std::size_t k) {
    return {{lanes[0][k], lanes[1][k], lanes[2][k], lanes[3][k]}};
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
// which then can never be all zero.
void Xoshiro128Plus::seed(std::uint64_t value) {
    const std::uint64_t a = splitmix64(value);
    const std::uint64_t b = splitmix64(value);
    placeCopies(lanes_, {{static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32U),
                          static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(b >> 32U)}});
    next_ = kBuffered;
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
    placeCopies(lanes_, advanced(copyOf(lanes_, 0), count - pending));
    next_ = kBuffered;
}

std::unique_ptr<RandomSource> Xoshiro128Plus::ahead(std::uint64_t offset) const {
    auto source = std::make_unique<Xoshiro128Plus>(*this);
    source->discard(offset);
    return source;
}

void Xoshiro128Plus::refill() {
    kSteps[step_].run(lanes_, buffer_);
    // The last copy ends where the next buffer begins.
    placeCopies(lanes_, copyOf(lanes_, kLanes - 1));
    next_ = 0;
}

}  // namespace corvane
