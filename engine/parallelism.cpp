#include "engine/parallelism.h"

#include <algorithm>

#include <omp.h>

namespace corvane {

namespace {

int threadsOf(const Parallelism& parallelism) {
    return parallelism.threads > 0 ? parallelism.threads : omp_get_num_procs();
}

}  // namespace

int partsFor(const Parallelism& parallelism, int popSize, std::int64_t cells) {
    if (cells < parallelism.serialBelow || popSize < 1) {
        return 0;
    }
    return std::min(threadsOf(parallelism), popSize);
}

ParticleRange partOf(int popSize, int parts, int part) {
    const auto size = static_cast<std::int64_t>(popSize);
    return {static_cast<int>(size * part / parts) + 1, static_cast<int>(size * (part + 1) / parts)};
}

void forEachPart(const Parallelism& parallelism, int parts, const std::function<void(int)>& body) {
    const int threads = std::min(threadsOf(parallelism), parts);
#pragma omp parallel for schedule(static, 1) num_threads(threads)
    for (int part = 0; part < parts; ++part) {
        body(part);
    }
}

}  // namespace corvane
