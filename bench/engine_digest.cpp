// Prints a digest of every array and index after a fixed-seed run, for each
// function and topology. Speed work on the engine must leave every line
// unchanged: run it before and after and compare the output. The engine
// tests pin the same digests.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/xoshiro_steps.h"
#include "tests/engine/swarm_digest.h"
#include "tests/support/fixed_seed_random.h"

// Checks the random generator first, then the engine, and prints one line per result. Each
// generator step this CPU can run is compared with the plain sequence from three seeds. Then every
// function and digest case is run once, and the digests are kept in order as the reference for the
// last part, which repeats the runs at each thread count and counts equal digests. The exit status
// is 0 even when something differs, so only the printed lines tell.
int main() {
    using namespace corvane;
    using namespace corvane::testing;
    constexpr long long kDraws = 3000000;
    const std::span<const XoshiroStep> steps = xoshiroSteps();
    for (std::size_t step = 0; step < steps.size(); ++step) {
        // Asked before any draw, since the step may use instructions this CPU does not have.
        if (!steps[step].runsHere()) {
            std::printf("Xoshiro128Plus %-8s not run: this CPU lacks it\n",
                        std::string(steps[step].name).c_str());
            continue;
        }
        for (const std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{1}, kScatterSeed}) {
            // A result below kDraws means a mismatch: 1200 would print "DIFFERS after 1200 draws".
            const long long matched = matchingDraws(seed, kDraws, step);
            std::printf("Xoshiro128Plus %-8s seed %-10llu %s after %lld draws\n",
                        std::string(steps[step].name).c_str(),
                        static_cast<unsigned long long>(seed),
                        matched >= kDraws ? "matches the plain sequence" : "DIFFERS", matched);
        }
    }
    std::vector<std::uint64_t> digests;
    for (const BenchmarkFunction& function : kBenchmarkFunctions) {
        for (const DigestCase& c : kDigestCases) {
            // Fresh generators for each case keep its digest independent of the cases run before
            // it.
            FixedSeedRandom scatter(kScatterSeed);
            FixedSeedRandom generations(kGenerationSeed);
            digests.push_back(runDigest(function.code, c, scatter, generations));
            std::printf("%-24s P=%-4d D=%-3d gloLoc=%-3d gens=%-5d %016llx\n",
                        std::string(function.listEntry).c_str(), c.workload.popSize,
                        c.workload.dimension, c.gloLoc, c.generations,
                        static_cast<unsigned long long>(digests.back()));
        }
    }
    // The same runs split into parts on each thread count.
    for (const int threads : kDigestThreads) {
        std::size_t same = 0;
        // Position in digests, restarted for each thread count. The loops below must nest as those
        // above did: with 5 cases, the third function's first case is digests[10].
        std::size_t k = 0;
        for (const BenchmarkFunction& function : kBenchmarkFunctions) {
            for (const DigestCase& c : kDigestCases) {
                FixedSeedRandom scatter(kScatterSeed);
                FixedSeedRandom generations(kGenerationSeed);
                same +=
                    runDigest(function.code, c, scatter, generations, {threads, 0}) == digests[k++]
                        ? 1
                        : 0;
            }
        }
        // A count of 0 means all hardware threads, so the label shows their number instead.
        const std::string count =
            threads > 0 ? std::to_string(threads)
                        : std::to_string(std::thread::hardware_concurrency()) + " (all)";
        std::printf("threads %-8s %zu of %zu digests as above%s\n", count.c_str(), same,
                    digests.size(), same == digests.size() ? "" : ": DIFFERS");
    }
    return 0;
}
