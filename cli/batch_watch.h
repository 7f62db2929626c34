#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "cli/batch_run.h"

namespace corvane {

// The progress line: runs done of the total, time taken and an estimate of
// the time left, as "[#####.....] 3/10 runs, 0:05 elapsed, about 0:12 left".
std::string progressLine(std::uint64_t done, std::uint64_t total,
                         std::chrono::steady_clock::duration elapsed);

// Holds the terminal for a line to standard output: a progress line that
// stands on it is wiped first, so that the line starts at column 0.
std::unique_lock<std::mutex> clearTerminal(BatchState& state);

// Watches a batch from a thread of its own: SIGINT and SIGTERM, read from a
// signalfd, set state.stopSignal (no handler runs, so nothing is written
// from one); with progress, the progress line is drawn on standard error at
// most ten times a second. Made before any other thread, since the signals
// are blocked for every thread started after it; the destructor stops the
// watch and clears the line.
class BatchWatch {
public:
    BatchWatch(BatchState& state, std::uint64_t runs, bool progress);
    ~BatchWatch();
    BatchWatch(const BatchWatch&) = delete;
    BatchWatch& operator=(const BatchWatch&) = delete;

private:
    void watch();
    void draw(bool last);

    BatchState& state_;
    std::uint64_t runs_;
    bool progress_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    int signals_ = -1;  // signalfd
    int done_ = -1;     // eventfd, written once the batch has finished
    std::thread thread_;
};

}  // namespace corvane
