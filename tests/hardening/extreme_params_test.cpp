/*
 * Runs swarms at the edges of the accepted parameter ranges and checks that positions, plot and
 * report stay sound. Parameters are typed as text into the rig's panel, Set Para. (cmdStart)
 * checks and stores them, Run (cmdSwarm) starts the run and tick() advances it until it returns
 * false. The ring test skips the panel and calls the engine directly, after checkRanges has
 * accepted its parameters. Each case of a loop over a panel gets a new Rig, so no swarm, flag or
 * message carries over to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/benchmarks.h"
#include "engine/generation.h"
#include "engine/param_ranges.h"
#include "engine/swarm_state.h"
#include "tests/hardening/abandoned_run.h"
#include "tests/support/field_needs.h"
#include "tests/support/stored_value.h"
#include "tests/support/swarm_params.h"

namespace corvane {
namespace {

using Rig = ControllerRig;

// Positions and velocities finite and within their limits, personal best
// values finite, the bests real particles.
void expectSoundSwarm(const Rig& rig) {
    // Faults are counted and asserted once, so a broken swarm of 32766 particles gives one failure
    // with its count instead of thousands. Particles and coordinates are numbered from 1, hence
    // the inclusive loops.
    const Swarm& s = rig.swarm;
    const float maxV = rig.params.maxV;
    long bad = 0;
    for (int i = 1; i <= s.popSize(); ++i) {
        bad += std::isfinite(s.pBestVal(i)) ? 0 : 1;
        for (int d = 1; d <= s.dimension(); ++d) {
            bad += std::isfinite(s.pos(i, d)) && std::isfinite(s.pBest(i, d)) ? 0 : 1;
            // A NaN velocity is counted too, because a comparison with NaN is false; counting
            // velocities > maxV instead would miss it.
            bad += std::abs(s.vel(i, d)) <= maxV ? 0 : 1;
        }
    }
    EXPECT_EQ(bad, 0);
    EXPECT_GE(s.gBest, 1);
    EXPECT_LE(s.gBest, s.popSize());
    EXPECT_GE(s.lBest, 1);
    EXPECT_LE(s.lBest, s.popSize());
}

struct SizeCase {
    const char* name;
    const char* popSize;
    const char* dimension;
    // "0" runs without a ring. The odd values used here give nbrSize one less, so "5" gives
    // nbrSize 4 and a ring of five entries.
    const char* gloLoc;
    int generations;
};

TEST(ExtremeParams, LargestSwarmsRunToTheirEnd) {
    const std::vector<SizeCase> cases{
        {"the largest population in two dimensions", "32766", "2", "0", 3},
        {"the largest dimension with two particles", "2", "32766", "0", 3},
        {"two particles in the largest ring", "2", "32766", "3", 2},
        // Ring entries reach P + nbrSize / 2 = 32768, past 16 bits.
        {"the largest population in a small ring", "32766", "2", "5", 2},
        // The largest neighbourhood its population allows; at P = 32766 one
        // generation is 10^9 ring steps, which the next test covers per particle.
        {"the largest neighbourhood of its population", "3000", "2", "3001", 2},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.panel.fields[Control::PopSizeText] = c.popSize;
        rig.panel.fields[Control::DimensionText] = c.dimension;
        rig.panel.fields[Control::GloLocText] = c.gloLoc;
        rig.panel.fields[Control::MaxIterText] = std::to_string(c.generations);
        // With a target error of 0 the run is meant to use up its generations, which the tick
        // count below relies on.
        rig.panel.fields[Control::MinErrorText] = "0";
        rig.choose(FunctionCode::rastrigin);
        rig.press(Control::cmdStart);
        ASSERT_TRUE(rig.panel.messages.empty()) << rig.panel.messages.front();
        rig.press(Control::cmdSwarm);

        int ticks = 0;
        while (rig.tick()) {
            ++ticks;
        }

        EXPECT_EQ(ticks, c.generations);
        EXPECT_TRUE(rig.panel.messages.empty());
        expectSoundSwarm(rig);
        const Swarm& s = rig.swarm;
        // Entries run from 0 to nbrSize inclusive. With P = 32766 and nbrSize = 4, particle 32766
        // has the unwrapped members 32764 to 32768, and the last two must come back as 1 and 2.
        if (rig.params.gloLoc > 0) {
            long outside = 0;
            for (int k = 0; k <= s.nbrSize; ++k) {
                outside += s.nbrRing(k) >= 1 && s.nbrRing(k) <= s.popSize() ? 0 : 1;
            }
            EXPECT_EQ(outside, 0) << "ring entries must wrap to real particles";
        }
        const std::string report = readFile(rig.resultsPath);
        // rfind at position 0 is a starts-with test. The space after the number matters: "Iter: 3
        // " does not match a report that begins with "Iter: 32".
        EXPECT_EQ(report.rfind("Iter: " + std::to_string(c.generations) + " ", 0), 0U);
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 2 + s.dimension());
        EXPECT_EQ(rig.panel.label(Display::Label_gen), std::to_string(c.generations));
        EXPECT_EQ(rig.panel.label(Display::Label_binx), std::to_string(s.gBest));
    }
}

// The ring of the largest neighbourhood of the largest population, checked
// entry by entry for the particles where it wraps: the entries before
// wrapping run from -16382 to 49149, far outside 16 bits.
TEST(ExtremeParams, LargestNeighbourhoodWrapsEveryRingEntry) {
    SwarmParams params;
    params.popSize = 32766;
    params.dimension = 2;
    params.gloLoc = 32767;
    params.maxP = 100.0F;
    params.maxV = 10.0F;
    params.maxIter = 1;
    params.funType = static_cast<std::int16_t>(FunctionCode::sphere);
    ASSERT_FALSE(checkRanges(params).has_value());
    Swarm swarm;
    FixedSeedRandom random{20260101};
    initialise(params, swarm, random, 20260101);
    // A ring of nbrSize + 1 = 32767 entries is one longer than the population, so its first and
    // last entries are the same particle.
    ASSERT_EQ(swarm.nbrSize, 32766);
    const int p = swarm.popSize();
    // Just 1000 different values go to 32766 particles, so ties are certain, and
    // neighbourhoodBestOf must settle them as the loop below does. The fixed seed repeats the same
    // values in each run.
    std::mt19937 values(5);
    for (int j = 1; j <= p; ++j) {
        swarm.pBestVal(j) = static_cast<double>(values() % 1000);
    }

    // The two ends, their neighbours and the middle, where the wrap changes sides: the ring of
    // 16383 starts at 0 and wraps one entry at the bottom, that of 16384 ends at 32767 and wraps
    // one at the top.
    for (const int i : {1, 2, 16383, 16384, p - 1, p}) {
        SCOPED_TRACE("particle " + std::to_string(i));
        const int best = neighbourhoodBestOf(params, swarm, i);
        recordRing(swarm, i);
        int expectedBest = 0;
        long wrong = 0;
        for (int k = 0; k <= swarm.nbrSize; ++k) {
            // In C++ the result of % takes the sign of the dividend, so p is added before the
            // second %. For i = 1 and k = 0 the first gives -16383, adding 32766 gives 16383, and
            // the member is 16384.
            const int member = ((i - 1 + k - swarm.nbrSize / 2) % p + p) % p + 1;
            wrong += swarm.nbrRing(k) == member ? 0 : 1;
            // k == 0 is tested first, so pBestVal is not read at index 0, where expectedBest
            // starts. The strict < keeps the earlier member on a tie.
            if (k == 0 || swarm.pBestVal(member) < swarm.pBestVal(expectedBest)) {
                expectedBest = member;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(best, expectedBest);
    }
}

// 1E+30 is the largest limit the ranges allow: no sum of the generation
// step may leave the float range in the longest run, and no dot may reach
// the surface off it or not finite (UBSan would catch an undefined
// conversion in the plot mapping). The largest inertia weight keeps every
// velocity at its limit, so the swarm flies as far as it can: 32767 * 1E+30.
TEST(ExtremeParams, LargestLimitsStayFiniteThroughTheLongestRun) {
    constexpr const char* kLargest = "3.4028235E+38";
    struct Case {
        FunctionCode function;
        const char* gloLoc;
        const char* inertiaW;
    };
    const std::vector<Case> cases{
        {FunctionCode::sphere, "0", kLargest},
        {FunctionCode::rosenbrock, "2", kLargest},
        {FunctionCode::rastrigin, "0", kLargest},
        {FunctionCode::griewank, "3", kLargest},
        {FunctionCode::schafferF6, "0", kLargest},
        // A swarm that settles in view, so the mapping also draws.
        {FunctionCode::sphere, "0", "0.9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(findFunction(static_cast<std::int16_t>(c.function))->listEntry) +
                     ", inertia " + c.inertiaW);
        const bool flying = std::string(c.inertiaW) == kLargest;
        Rig rig;
        rig.panel.fields[Control::PopSizeText] = "4";
        rig.panel.fields[Control::DimensionText] = "3";
        rig.panel.fields[Control::GloLocText] = c.gloLoc;
        rig.panel.fields[Control::MaxVText] = "1E+30";
        rig.panel.fields[Control::MaxPText] = "1E+30";
        rig.panel.fields[Control::MaxIterText] = "32767";
        rig.panel.fields[Control::MinErrorText] = "0";
        rig.panel.fields[Control::InertiaWText] = c.inertiaW;
        rig.choose(c.function);
        rig.press(Control::cmdStart);
        ASSERT_TRUE(rig.panel.messages.empty()) << rig.panel.messages.front();
        ASSERT_EQ(rig.params.maxV, 1e30F);
        rig.press(Control::cmdSwarm);

        int ticks = 0;
        long unsound = 0;
        float farthest = 0.0F;
        // Checked after each tick and not just at the end, so a generation that breaks a limit and
        // then recovers is still caught.
        while (rig.tick()) {
            ++ticks;
            for (int i = 1; i <= rig.swarm.popSize(); ++i) {
                for (int d = 1; d <= rig.swarm.dimension(); ++d) {
                    const float x = rig.swarm.pos(i, d);
                    unsound += std::isfinite(x) && std::abs(rig.swarm.vel(i, d)) <= rig.params.maxV
                                   ? 0
                                   : 1;
                    farthest = std::max(farthest, std::abs(x));
                }
            }
        }

        EXPECT_EQ(ticks, 32767);
        EXPECT_EQ(unsound, 0);
        if (flying) {
            // At maxV a coordinate moves 1E+30 a generation, so 32767 generations reach about
            // 3.28E+34. More than 3E+34 proves a flight in one direction for nearly the whole run;
            // a swarm that turned back early would pass the finite checks without coming near the
            // edge.
            EXPECT_GT(farthest, 3e34F) << "the run should reach the edge it is meant to test";
        } else {
            EXPECT_GT(rig.surface.dots, 0);
        }
        expectSoundSwarm(rig);
        EXPECT_EQ(rig.surface.strayDots, 0);
        const std::string best = rig.panel.label(Display::Label_bfit);
        // "nan" and "inf" both contain one of these letters; the digits, sign, separator and E of
        // a number do not.
        EXPECT_EQ(best.find_first_of("nif"), std::string::npos) << best;
        EXPECT_EQ(readFile(rig.resultsPath).rfind("Iter: 32767 ", 0), 0U);
    }
}

TEST(ExtremeParams, EveryFieldAtItsBoundsAndOnePast) {
    constexpr float kFloatMax = std::numeric_limits<float>::max();
    constexpr double kDoubleMax = std::numeric_limits<double>::max();
    constexpr float kSmallest = std::numeric_limits<float>::denorm_min();
    struct Case {
        Control field;
        std::string text;
        double stored;        // when accepted
        std::string refusal;  // what the message says after what the field needs; empty when
                              // accepted
        FunctionCode function = FunctionCode::sphere;
    };
    // The bounds come as the last value accepted and the first refused, such as 32766 and 32767
    // for the population. A refusal has two endings: "it is ..." for a number that was read but is
    // out of range, and "... is not one" for text the field's type cannot hold, such as 32768 for
    // MaxIterText or 3.5E+38 for a float.
    const std::vector<Case> cases{
        {Control::PopSizeText, "1", 1, ""},
        {Control::PopSizeText, "0", 0, "it is 0."},
        {Control::PopSizeText, "32766", 32766, ""},
        {Control::PopSizeText, "32767", 0, "it is 32767."},
        {Control::DimensionText, "2", 2, ""},
        {Control::DimensionText, "1", 0, "it is 1."},
        {Control::DimensionText, "32766", 32766, ""},
        {Control::DimensionText, "32767", 0, "it is 32767."},
        // Shaffer F6 runs in two dimensions whatever was typed.
        {Control::DimensionText, "-32768", -32768, "", FunctionCode::schafferF6},
        {Control::InertiaWText, "3.4028235E+38", kFloatMax, ""},
        {Control::InertiaWText, "-3.4028235E+38", -kFloatMax, ""},
        {Control::InertiaWText, "3.5E+38", 0, "\"3.5E+38\" is not one."},
        {Control::MaxVText, "1E+30", 1e30F, ""},
        // The rig writes numbers with a comma, as in a comma locale.
        {Control::MaxVText, "1.0000001E+30", 0, "it is 1,0000001E+30."},
        {Control::MaxVText, "1E-45", kSmallest, ""},
        {Control::MaxVText, "0", 0, "it is 0."},
        // Below half the smallest float it rounds to zero.
        {Control::MaxVText, "7E-46", 0, "it is 0."},
        {Control::MaxIterText, "1", 1, ""},
        {Control::MaxIterText, "0", 0, "it is 0."},
        {Control::MaxIterText, "32767", 32767, ""},
        {Control::MaxIterText, "32768", 0, "\"32768\" is not one."},
        {Control::MaxPText, "1E+30", 1e30F, ""},
        {Control::MaxPText, "1.0000001E+30", 0, "it is 1,0000001E+30."},
        {Control::MaxPText, "1E-45", kSmallest, ""},
        {Control::MaxPText, "0", 0, "it is 0."},
        {Control::MinErrorText, "1.7976931348623157E+308", kDoubleMax, ""},
        {Control::MinErrorText, "-1.7976931348623157E+308", -kDoubleMax, ""},
        {Control::MinErrorText, "1.8E+308", 0, "\"1.8E+308\" is not one."},
        {Control::GloLocText, "0", 0, ""},
        {Control::GloLocText, "-1", 0, "it is -1."},
        // With the default population of 40: 41 counts as 40.
        {Control::GloLocText, "41", 41, ""},
        {Control::GloLocText, "42", 0, "it is 42."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(fakes::controlName(c.field)) + " \"" + c.text + "\"");
        Rig rig;
        // Recognisable values go in first, so that a refusal which stored something would differ
        // from the copy taken below.
        setSentinelParams(rig.params);
        rig.choose(c.function);
        rig.panel.fields[c.field] = c.text;
        // Copied after choose(), so the function chosen for the case belongs to the state a
        // refusal must leave untouched.
        const SwarmParams before = rig.params;
        const auto enabledBefore = rig.panel.enabled;

        rig.press(Control::cmdStart);

        if (c.refusal.empty()) {
            EXPECT_TRUE(rig.panel.messages.empty()) << rig.panel.messages.front();
            EXPECT_EQ(storedValue(rig.params, c.field), c.stored);
            EXPECT_TRUE(rig.panel.enabled.at(Control::cmdSwarm));
            EXPECT_EQ(snapshot(rig.flags), (FlagsSnapshot{0, 1, 0, 1}));
            continue;
        }
        ASSERT_EQ(rig.panel.messages.size(), 1U);
        EXPECT_EQ(rig.panel.messages.front(), fieldNeeds().at(c.field) + "; " + c.refusal);
        EXPECT_EQ(rig.panel.focus, c.field);
        EXPECT_EQ(rig.params, before) << "nothing is stored";
        EXPECT_EQ(snapshot(rig.flags), (FlagsSnapshot{0, 0, 0, 0}));
        EXPECT_EQ(rig.panel.enabled, enabledBefore);
    }
}

}  // namespace
}  // namespace corvane
