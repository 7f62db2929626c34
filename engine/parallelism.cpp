#include "engine/parallelism.h"

#include <sched.h>

#include <algorithm>
#include <thread>

#include "engine/thread_team.h"

namespace corvane {

namespace {

// The processors this process may run on, as taskset or a container set
// them; the hardware's count where the kernel will not say.
int processorsAllowed() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return std::max(1, CPU_COUNT(&allowed));
    }
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace

int threadCount(const Parallelism& parallelism) {
    return parallelism.threads > 0 ? parallelism.threads : processorsAllowed();
}

int partsFor(const Parallelism& parallelism, int popSize, std::int64_t cells) {
    if (staysSerial(parallelism, cells) || popSize < 1) {
        return 0;
    }
    // Several parts a thread, so that the threads the kernel wakes first
    // take the parts of those it wakes late; one thread takes them whole.
    constexpr int kPartsPerThread = 4;
    const int threads = threadCount(parallelism);
    return std::min(threads == 1 ? 1 : kPartsPerThread * threads, popSize);
}

ParticleRange partOf(int popSize, int parts, int part) {
    // Widened so the products below cannot overflow an int. 10 particles in 3 parts give 1..3,
    // 4..6 and 7..10.
    const auto size = static_cast<std::int64_t>(popSize);
    return {static_cast<int>(size * part / parts) + 1, static_cast<int>(size * (part + 1) / parts)};
}

void forEachPart(const Parallelism& parallelism, int parts, const std::function<void(int)>& body) {
    const BorrowedTeam team(std::min(threadCount(parallelism), parts));
    team->run(parts, body);
}

void forEachPartInTwoPhases(const Parallelism& parallelism, int parts,
                            const std::function<void(int)>& first,
                            const std::function<void()>& settle,
                            const std::function<void(int)>& second) {
    const BorrowedTeam team(std::min(threadCount(parallelism), parts));
    team->run(parts, first, /*another=*/true);
    settle();
    team->run(parts, second);
}

}  // namespace corvane
