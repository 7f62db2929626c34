#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "engine/job_thread.h"
#include "output/report_append.h"

namespace corvane {

class Swarm;
class SystemFormats;
struct SwarmParams;

// A results file held open from its first append to close(), so that a
// named pipe's reader sees one writer for a whole batch.
class HeldResults {
public:
    // Appends text, made once the file is open; the message for the user
    // when it did not go in whole.
    std::optional<std::string> append(const std::string& fileName,
                                      const std::function<std::string()>& text,
                                      const ReaderWait& wait);
    std::optional<std::string> close();

private:
    std::optional<ReportAppend> file_;
};

// The one writer of reports, for the window and the batch alike: reports
// go in the order handed over, and no caller waits for a reader. A regular
// file, and a reader that takes the whole report at once, are written in
// the caller's thread as appendToFile writes them; a report that a pipe, a
// socket or a device does not take at once goes on the writer's job
// thread, waited for while its reader takes data and given up after the
// patience without any. The batch hands its jobs to the same thread, in
// run order, with a file held open.
class ReportCourier {
public:
    // Called on the writer's thread with the message of a report it could
    // not deliver; a window turns it into an event on its own thread.
    using Failed = std::function<void(const std::string& message)>;
    // A job in turn with the reports handed over, on the writer's thread.
    using InTurn = std::function<void(HeldResults& held, const ReaderWait& wait)>;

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
    // Runs job on the writer's thread once what was handed over before it
    // is done, with the file it holds open and the wait of the patience.
    void inTurn(InTurn job);
    // How long the reports handed over from now on wait for a reader that
    // takes nothing.
    void setPatience(std::chrono::milliseconds patience);
    // Whether every report handed over is written or given up.
    bool idle() const { return thread_.done(); }
    void wait() const { thread_.wait(); }
    // Gives up the report in hand and those waiting, without a message, and
    // ends the thread.
    void stop();

private:
    std::chrono::milliseconds patience() const;

    Failed failed_;
    mutable std::mutex mutex_;
    std::chrono::milliseconds patience_;
    bool stopped_ = false;
    HeldResults held_;  // the thread's
    // Last: its jobs use everything above.
    JobThread thread_;
};

}  // namespace corvane
