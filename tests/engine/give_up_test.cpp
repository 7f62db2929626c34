// A large generation or scatter works through each thread's part a slice of
// particles at a time: the slices give the bits of one pass, and a step
// asked to give up stops at the end of the slice in hand.

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/benchmarks.h"
#include "engine/generation.h"
#include "engine/parallelism.h"
#include "engine/random_source.h"
#include "engine/swarm_state.h"
#include "tests/engine/recording_plotter.h"
#include "tests/engine/swarm_digest.h"
#include "tests/support/fixed_seed_random.h"

namespace corvane {
namespace {

// So many coordinates that a slice holds three particles.
constexpr int kWideDimension = 16385;
static_assert(kSliceCells / kWideDimension == 3);

const Parallelism kSerial{1, std::numeric_limits<std::int64_t>::max()};

// Runs whose parts span many slices (eight particles a slice at 8192
// coordinates, 64 particles in one to eight parts) give the bits of the
// serial run, ring and global, scatter and generations.
TEST(Slices, ManySlicesToAPartGiveTheSerialRun) {
    for (const FunctionCode function : {FunctionCode::rastrigin, FunctionCode::griewank}) {
        for (const std::int16_t gloLoc : {std::int16_t{0}, std::int16_t{2}}) {
            const testing::DigestCase wide{{64, 8192}, gloLoc, 3};
            const auto digest = [&](const Parallelism& parallelism) {
                FixedSeedRandom scatter(kScatterSeed);
                FixedSeedRandom generations(kGenerationSeed);
                return testing::runDigest(function, wide, scatter, generations, parallelism);
            };
            const std::uint64_t serial = digest(kSerial);
            for (const int threads : {1, 3, 8}) {
                EXPECT_EQ(digest(Parallelism{threads, 0}), serial)
                    << "function " << static_cast<int>(function) << ", gloLoc " << gloLoc
                    << ", threads " << threads;
            }
        }
    }
}

// Seven particles of Sphere at (x, 0, ..., 0) score x^2; a part of seven is
// three slices (1-3, 4-6, 7). The lead is the earliest of equals, a NaN
// never takes it, and a first particle scoring NaN keeps it, across slices
// as one particle after another would decide.
TEST(Slices, TheLeadAcrossSlicesIsTheEarliestOfEquals) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        const char* what;
        int nIter;
        std::vector<float> x;
        double bestBefore;
        int leader;
    };
    const Row rows[] = {
        {"first scores NaN", 1, {kNaN, 2, 0.5F, 0.5F, 1, 1, 1}, 0, 1},
        {"NaN opens a slice", 1, {2, 2, 2, kNaN, 0.5F, 0.5F, 2}, 0, 5},
        {"equals in two slices", 1, {2, 1, 2, 2, 1, 2, 1}, 0, 2},
        {"a later slice beats the first", 1, {2, 1, 2, 2, 2, 2, 0.5F}, 0, 7},
        {"later generation, improvers only", 2, {3, 3, 3, 0.5F, 3, 3, 0.5F}, 1, 4},
    };
    for (const Row& row : rows) {
        for (const Parallelism& parallelism : {kSerial, Parallelism{1, 0}, Parallelism{2, 0}}) {
            SwarmParams params = workloadParams({7, kWideDimension}, 0, FunctionCode::sphere);
            Swarm swarm;
            swarm.allocate(7, kWideDimension);
            swarm.nbrSize = 7;
            swarm.gBest = 1;
            for (int i = 1; i <= 7; ++i) {
                swarm.pos(i, 1) = row.x[static_cast<std::size_t>(i - 1)];
                swarm.pBestVal(i) = row.bestBefore;
            }
            FixedSeedRandom random;
            testing::RecordingPlotter plot;
            const GenerationSummary summary =
                oneg(params, swarm, random, plot, row.nIter, parallelism);
            EXPECT_EQ(summary.bestIndex, row.leader)
                << row.what << ", " << parallelism.threads << " threads, serial below "
                << parallelism.serialBelow;
        }
    }
}

// Hands out 0.5 for every draw, counting them over itself and every copy
// ahead, and raises the flag once the count reaches raiseAt.
class RaisingRandom final : public RandomSource {
public:
    struct Shared {
        std::atomic<bool> flag{false};
        std::atomic<std::uint64_t> draws{0};
        std::uint64_t raiseAt = 0;
    };

    explicit RaisingRandom(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    void seed(std::uint64_t /*value*/) override {}
    float uniform() override {
        if (shared_->draws.fetch_add(1) + 1 >= shared_->raiseAt) {
            shared_->flag.store(true);
        }
        return 0.5F;
    }
    // Draws skipped are not taken.
    void discard(std::uint64_t /*count*/) override {}
    std::unique_ptr<RandomSource> ahead(std::uint64_t /*offset*/) const override {
        return std::make_unique<RaisingRandom>(shared_);
    }

private:
    std::shared_ptr<Shared> shared_;
};

// Asked to give up in the middle of the move's first slice, a generation on
// one thread finishes that slice and moves nobody after it, draws no dot,
// and says it gave up.
TEST(GiveUp, AGenerationStopsAtTheEndOfTheSliceInHand) {
    const SwarmParams params = workloadParams({7, kWideDimension}, 0, FunctionCode::sphere);
    Swarm swarm;
    swarm.allocate(7, kWideDimension);
    swarm.nbrSize = 7;
    swarm.gBest = 1;
    for (int i = 1; i <= 7; ++i) {
        for (int d = 1; d <= kWideDimension; ++d) {
            swarm.pos(i, d) = 1.0F;
            swarm.pBest(i, d) = 2.0F;
        }
        // Nobody improves on it, so the first particle's best at 2 pulls all.
        swarm.pBestVal(i) = 0.0;
    }
    auto shared = std::make_shared<RaisingRandom::Shared>();
    shared->raiseAt = 1;
    RaisingRandom random(shared);
    testing::RecordingPlotter plot;

    const GenerationSummary summary =
        oneg(params, swarm, random, plot, 2, Parallelism{1, 0, &shared->flag});

    EXPECT_TRUE(summary.givenUp);
    EXPECT_TRUE(plot.dots.empty());
    EXPECT_EQ(shared->draws.load(), 3U * 3U * kWideDimension) << "one slice's draws";
    for (int i = 1; i <= 7; ++i) {
        const bool moved = i <= 3;
        EXPECT_EQ(swarm.pos(i, 1) != 1.0F, moved) << "particle " << i;
        EXPECT_EQ(swarm.pos(i, kWideDimension) != 1.0F, moved) << "particle " << i;
    }
}

// The same for the scatter: it takes the draws of the slice in hand and no
// more. Without the flag the whole swarm is scattered, as a check that the
// count is the scatter's.
TEST(GiveUp, AScatterStopsAtTheEndOfTheSliceInHand) {
    for (const bool raised : {true, false}) {
        SwarmParams params = workloadParams({7, kWideDimension}, 0, FunctionCode::sphere);
        Swarm swarm;
        auto shared = std::make_shared<RaisingRandom::Shared>();
        shared->raiseAt = raised ? 1 : std::numeric_limits<std::uint64_t>::max();
        RaisingRandom random(shared);

        initialise(params, swarm, random, 1, Parallelism{1, 0, &shared->flag});

        const std::uint64_t perParticle = std::uint64_t{4} * kWideDimension;
        EXPECT_EQ(shared->draws.load(), (raised ? 3U : 7U) * perParticle)
            << (raised ? "raised" : "never raised");
        EXPECT_EQ(swarm.popSize(), 7);
    }
}

// A flag raised before the step starts stops it before any work: not a
// particle scored, moved or drawn, on any number of threads.
TEST(GiveUp, AFlagRaisedBeforehandStopsTheStepAtOnce) {
    for (const int threads : {1, 2, 8}) {
        SwarmParams params = workloadParams({64, 512}, 2, FunctionCode::rastrigin);
        Swarm swarm;
        FixedSeedRandom random(5);
        initialise(params, swarm, random, 5);
        constexpr std::ptrdiff_t kCells = std::ptrdiff_t{64} * 512;
        const std::vector<float> before(swarm.posRow(1), swarm.posRow(1) + kCells);
        const std::atomic<bool> flag{true};
        testing::RecordingPlotter plot;

        const GenerationSummary summary =
            oneg(params, swarm, random, plot, 1, Parallelism{threads, 0, &flag});

        EXPECT_TRUE(summary.givenUp) << threads << " threads";
        EXPECT_TRUE(plot.dots.empty()) << threads << " threads";
        EXPECT_EQ(std::vector<float>(swarm.posRow(1), swarm.posRow(1) + kCells), before)
            << threads << " threads";
        for (int i = 1; i <= 64; ++i) {
            ASSERT_EQ(swarm.fitness(i), 0.0) << "particle " << i << " scored";
        }
    }
}

}  // namespace
}  // namespace corvane
