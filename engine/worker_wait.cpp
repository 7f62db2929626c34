#include "engine/worker_wait.h"

#include <unistd.h>

#include <cstdlib>

namespace corvane {

void restartWithPassiveWorkers(char* argv[]) {
    constexpr const char* kPolicy = "OMP_WAIT_POLICY";
    if (std::getenv(kPolicy) != nullptr) {
        return;
    }
    // Only one thread runs yet, so changing the environment is safe.
    if (::setenv(kPolicy, "passive", 0) != 0) {  // NOLINT(concurrency-mt-unsafe)
        return;
    }
    ::execv("/proc/self/exe", argv);
}

}  // namespace corvane
