/*
 * Checks RunHistory, which keeps an entry for each recorded generation, and historyCsv, which
 * writes the entries as text. record() is given the generation, its best value and particle, and
 * the scores from which the kept mean is worked out. Doubles are mostly compared by their bits,
 * because the CSV must read back to the same values and a run must give the same history whatever
 * its number of threads.
 */
#include "output/run_history.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/dot_plotter.h"
#include "engine/generation.h"
#include "engine/parallelism.h"
#include "engine/swarm_state.h"
#include "tests/support/fixed_seed_random.h"
#include "tests/support/null_plotter.h"
#include "tests/support/test_locale.h"

namespace corvane {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // The newline that ends the text adds no empty line, so a history of n entries gives n + 1
    // lines with its header.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A CSV line read back the way a program reading the file would.
HistoryEntry parseLine(const std::string& line) {
    HistoryEntry entry;
    const char* at = line.data();
    const char* end = line.data() + line.size();
    // Reads one number and steps over the comma after it. from_chars takes a point as the decimal
    // sign whatever the locale, so a value written with a comma would break the line here.
    const auto field = [&](auto& value) {
        const auto result = std::from_chars(at, end, value);
        EXPECT_EQ(result.ec, std::errc()) << line;
        at = result.ptr;
        if (at != end) {
            EXPECT_EQ(*at, ',') << line;
            ++at;
        }
    };
    field(entry.generation);
    field(entry.bestValue);
    field(entry.bestParticle);
    field(entry.meanFitness);
    EXPECT_EQ(at, end) << line;
    return entry;
}

// Comparing with == would take -0.0 for 0.0; the bits tell them apart.
std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

TEST(RunHistory, CsvHasItsHeaderAndOneLineAGenerationThatReadsBackToTheSameBits) {
    // Values whose shortest form is long, tiny, huge, negative zero, or
    // just one unit off a round number.
    const double awkward[] = {1.0 / 3.0,
                              0.1,
                              9.11665694681377e-06,
                              1.0 + std::numeric_limits<double>::epsilon(),
                              std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::min(),
                              std::numeric_limits<double>::max(),
                              -0.0,
                              123456789012345680.0,
                              kInf};
    RunHistory history;
    int generation = 1;
    for (const double best : awkward) {
        // One particle, so the mean is its score and any value can be it.
        const double score = -best / 7.0;
        // The ten values get particles 2 to 11, each one above its generation, so swapped columns
        // would show. The scores add edge cases of their own: denorm_min / 7 rounds to zero with
        // the sign kept, and infinity gives -inf.
        history.record(generation, best, generation % 40 + 1, {&score, 1});
        ++generation;
    }

    const std::vector<std::string> lines = linesOf(historyCsv(history));
    ASSERT_EQ(lines.size(), history.size() + 1);
    EXPECT_EQ(lines.front(), "generation,best_fitness,best_particle,mean_fitness");
    for (std::size_t i = 0; i < history.size(); ++i) {
        const HistoryEntry& kept = history.entries()[i];
        const HistoryEntry back = parseLine(lines[i + 1]);
        EXPECT_EQ(back.generation, kept.generation) << lines[i + 1];
        EXPECT_EQ(back.bestParticle, kept.bestParticle) << lines[i + 1];
        EXPECT_EQ(bits(back.bestValue), bits(kept.bestValue)) << lines[i + 1];
        EXPECT_EQ(bits(back.meanFitness), bits(kept.meanFitness)) << lines[i + 1];
    }
    // Reading back would also succeed with needless digits; these literals fix the shortest form.
    EXPECT_EQ(lines[1], "1,0.3333333333333333,2,-0.047619047619047616");
    EXPECT_EQ(lines[3], "3,9.11665694681377e-06,4,-1.3023795638305386e-06");
}

TEST(RunHistory, CsvWritesAPointUnderACommaLocale) {
    RunHistory history;
    const double score = 2.5;
    history.record(1, 0.5, 1, {&score, 1});
    // Only the writing happens under this locale. A best value written as 0,5 would split into two
    // fields.
    const TestLocale comma(kCommaLocale);
    ASSERT_TRUE(comma.active()) << comma.missing();
    EXPECT_EQ(historyCsv(history),
              "generation,best_fitness,best_particle,mean_fitness\n1,0.5,1,2.5\n");
}

TEST(RunHistory, MeanSumsInParticleOrder) {
    // Left to right: 1e16 + 1 rounds back to 1e16, so the sum is 1. Summed
    // in pairs it is 0, from the end 2: another order gives other bits.
    const double scores[] = {1e16, 1.0, -1e16, 1.0};
    EXPECT_EQ(bits(meanFitness(scores)), bits(0.25));
    EXPECT_EQ(meanFitness(std::span<const double>{scores, 1}), 1e16);
    // No scores give NaN, not a zero that could pass for a real mean.
    EXPECT_TRUE(std::isnan(meanFitness({})));

    RunHistory history;
    history.record(7, -1.5, 3, scores);
    ASSERT_EQ(history.size(), 1U);
    EXPECT_EQ(history.entries()[0], (HistoryEntry{7, -1.5, 3, 0.25}));
}

std::string historyOfARun(const Parallelism& parallelism) {
    SwarmParams params;
    params.popSize = 2000;
    params.dimension = 20;
    params.inertiaW = 0.9F;
    params.maxV = 5.0F;
    params.maxIter = 30;
    params.maxP = 10.0F;
    params.minError = 0.0;
    params.gloLoc = 4;
    params.funType = 2;
    Swarm swarm;
    FixedSeedRandom random;
    // Swarm, random source and seed start the same in each call, so two histories can differ only
    // through the parallelism passed in.
    initialise(params, swarm, random, 20260518, parallelism);
    NullPlotter dots;
    RunHistory history;
    for (int generation = 1; generation <= 12; ++generation) {
        const GenerationSummary summary =
            oneg(params, swarm, random, dots, generation, parallelism);
        // Particles count from 1, so the span starts at fitness(1) and covers popSize() scores. It
        // is recorded right after its own oneg, before the next generation moves on.
        history.record(generation, summary.bestValue, summary.bestIndex,
                       {&swarm.fitness(1), static_cast<std::size_t>(swarm.popSize())});
    }
    return historyCsv(history);
}

TEST(RunHistory, IsTheSameBitsOnOneThreadAndOnMany) {
    // 40,000 particle-coordinates: scored and moved in parts.
    const std::string serial = historyOfARun({1, std::numeric_limits<std::int64_t>::max()});
    // Equal text means equal bits, as each number is written so that it reads back exactly. The
    // 2000 particles do not divide evenly by three, so this covers parts of unequal size.
    EXPECT_EQ(historyOfARun({8, 0}), serial);
    EXPECT_EQ(historyOfARun({3, 0}), serial);
    EXPECT_EQ(linesOf(serial).size(), 13U);
}

TEST(RunHistory, KeepsAtMostTheLongestRunAndStartsAfreshOnClear) {
    RunHistory history;
    const double score = 1.0;
    for (int generation = 1; generation <= 32767 + 3; ++generation) {
        history.record(generation, 1.0, 1, {&score, 1});
    }
    EXPECT_EQ(history.size(), RunHistory::kMaxGenerations);
    // Of 32,770 records the last three are dropped; had the oldest made way, this would be 32770.
    EXPECT_EQ(history.entries().back().generation, 32767);

    const auto before = history.runCount();
    history.clear();
    EXPECT_TRUE(history.empty());
    // The count goes up with a clear, so a new run can be told from the last even when both hold
    // equally many entries.
    EXPECT_EQ(history.runCount(), before + 1);
    EXPECT_EQ(linesOf(historyCsv(history)).size(), 1U);
}

}  // namespace
}  // namespace corvane
