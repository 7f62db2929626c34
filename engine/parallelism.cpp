/*
 * Splits particles 1..popSize into consecutive parts and runs them on OpenMP threads. partsFor
 * picks the number of parts, partOf turns a part number into its particles, and both forEachPart
 * functions deal parts round the team, so member k takes parts k, k + team and so on.
 */
#include "engine/parallelism.h"

#include <algorithm>
#include <atomic>

#include <omp.h>

namespace corvane {

int threadCount(const Parallelism& parallelism) {
    return parallelism.threads > 0 ? parallelism.threads : omp_get_num_procs();
}

int partsFor(const Parallelism& parallelism, int popSize, std::int64_t cells) {
    if (staysSerial(parallelism, cells) || popSize < 1) {
        return 0;
    }
    // Capped at popSize so that no part is empty: 3 particles on 8 threads make 3 parts.
    return std::min(threadCount(parallelism), popSize);
}

ParticleRange partOf(int popSize, int parts, int part) {
    // Widened so the products below cannot overflow an int. 10 particles in 3 parts give 1..3,
    // 4..6 and 7..10.
    const auto size = static_cast<std::int64_t>(popSize);
    return {static_cast<int>(size * part / parts) + 1, static_cast<int>(size * (part + 1) / parts)};
}

void forEachPart(const Parallelism& parallelism, int parts, const std::function<void(int)>& body) {
    const int threads = std::min(threadCount(parallelism), parts);
#pragma omp parallel for schedule(static, 1) num_threads(threads)
    for (int part = 0; part < parts; ++part) {
        body(part);
    }
}

void forEachPartInTwoPhases(const Parallelism& parallelism, int parts,
                            const std::function<void(int)>& first,
                            const std::function<void()>& settle,
                            const std::function<void(int)>& second) {
    const int threads = std::min(threadCount(parallelism), parts);
    // Counts members done with the first phase; the acquire-release add lets the one that settles
    // see the others' writes.
    std::atomic<int> finished = 0;
#pragma omp parallel num_threads(threads)
    {
        // Parts dealt round the team as forEachPart deals them.
        const int team = omp_get_num_threads();
        const int member = omp_get_thread_num();
        for (int part = member; part < parts; part += team) {
            first(part);
        }
        // The last to finish settles, so a single barrier follows.
        if (finished.fetch_add(1, std::memory_order_acq_rel) == team - 1) {
            settle();
        }
#pragma omp barrier
        for (int part = member; part < parts; part += team) {
            second(part);
        }
    }
}

}  // namespace corvane
