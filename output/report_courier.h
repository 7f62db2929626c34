#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "output/report_append.h"

namespace corvane {

class Swarm;
class SystemFormats;
struct SwarmParams;

// Takes a report that a pipe, a socket or a device does not take at once
// to it on a thread of its own, so that a reader who is slow or has stopped
// reading never holds the window: in the order handed over, each waited for
// while its reader takes data and given up after the patience without any.
// A regular file, and a reader that takes the whole report at once, are
// written in the caller's thread as appendToFile writes them.
class ReportCourier {
public:
    // Called on the courier's thread with the message of a report it could
    // not deliver; a window turns it into an event on its own thread.
    using Failed = std::function<void(const std::string& message)>;

    explicit ReportCourier(Failed failed, std::chrono::milliseconds patience = kReaderPatience);
    // As stop().
    ~ReportCourier();

    ReportCourier(const ReportCourier&) = delete;
    ReportCourier& operator=(const ReportCourier&) = delete;

    // As appendReport; nullopt also when the report has been handed over,
    // whose failure comes through Failed.
    std::optional<std::string> appendReport(const SwarmParams& params, const Swarm& swarm,
                                            int nIter, const SystemFormats& formats);
    // As appendToFile, with the same hand-over.
    std::optional<std::string> append(const std::string& fileName,
                                      const std::function<std::string()>& text);
    // How long the reports handed over from now on wait for a reader that
    // takes nothing.
    void setPatience(std::chrono::milliseconds patience);
    // Whether every report handed over is written or given up.
    bool idle() const;
    void wait() const;
    // Gives up the report in hand and those waiting, without a message, and
    // ends the thread.
    void stop();

private:
    void serve();

    Failed failed_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<ReportAppend> waiting_;
    bool busy_ = false;  // a report is being written on the courier's thread
    bool stopping_ = false;
    std::chrono::milliseconds patience_;
    std::atomic<bool> giveUp_{false};
    std::thread thread_;
};

}  // namespace corvane
