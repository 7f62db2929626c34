/*
 * Delivers reports in the caller's thread when that needs no waiting, and otherwise queues them
 * for a single worker thread. append opens the file and tries the immediate write; what remains
 * moves into waiting_, from which serve takes one report at a time and finishes it with the mutex
 * released. The mutex guards the queue, busy_, stopping_ and patience_, while giveUp_ is atomic
 * because a write in progress reads it without the lock.
 */
#include "output/report_courier.h"

#include <pthread.h>

#include <utility>
#include <variant>

#include "engine/swarm_state.h"
#include "output/results_file.h"

namespace corvane {

// thread_ is declared last in the class, so the mutex, queue and flags that serve uses exist
// before the thread starts.
ReportCourier::ReportCourier(Failed failed, std::chrono::milliseconds patience)
    : failed_(std::move(failed)), patience_(patience), thread_([this] { serve(); }) {
    // Seen by name in a debugger, top and /proc; the name is only a help.
    (void)::pthread_setname_np(thread_.native_handle(), "corvane-report");
}

ReportCourier::~ReportCourier() { stop(); }

std::optional<std::string> ReportCourier::appendReport(const SwarmParams& params,
                                                       const Swarm& swarm, int nIter,
                                                       const SystemFormats& formats) {
    return append(params.outFile, [&] { return formatReport(params, swarm, nIter, formats); });
}

std::optional<std::string> ReportCourier::append(const std::string& fileName,
                                                 const std::function<std::string()>& text) {
    auto opened = ReportAppend::open(fileName, text);
    if (auto* message = std::get_if<std::string>(&opened)) {
        return std::move(*message);
    }
    auto& report = std::get<ReportAppend>(opened);
    // A report handed over earlier may be for the same reader: the next
    // one must not overtake it. Only this thread hands over, so an idle
    // courier stays idle meanwhile.
    if ((report.regular() || idle()) && report.writeAtOnce()) {
        return report.finish();
    }
    const std::lock_guard lock(mutex_);
    // No worker will take the report once stopping_ is set. giveUp_ is already true by then, so
    // finish makes one more attempt and returns a message instead of waiting.
    if (stopping_) {
        return report.finish(ReaderWait{.patience = {}, .giveUp = &giveUp_});
    }
    waiting_.push_back(std::move(report));
    changed_.notify_all();
    return std::nullopt;
}

void ReportCourier::setPatience(std::chrono::milliseconds patience) {
    const std::lock_guard lock(mutex_);
    patience_ = patience;
}

bool ReportCourier::idle() const {
    const std::lock_guard lock(mutex_);
    // The report in hand has already left waiting_, so an empty queue alone does not mean idle.
    return waiting_.empty() && !busy_;
}

void ReportCourier::wait() const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.empty() && !busy_; });
}

void ReportCourier::stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        giveUp_.store(true, std::memory_order_relaxed);
        changed_.notify_all();
    }
    // Joined without the mutex, which serve must lock again before it can see stopping_ and
    // return. A second stop finds nothing to join.
    if (thread_.joinable()) {
        thread_.join();
    }
    // Reports still waiting are dropped, their files closed.
    const std::lock_guard lock(mutex_);
    waiting_.clear();
    changed_.notify_all();
}

void ReportCourier::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
        if (stopping_) {
            return;
        }
        ReportAppend report = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
        // Patience is copied under the lock when a report is taken up, so setPatience affects
        // queued reports but not the one being written.
        const ReaderWait wait{.patience = patience_, .giveUp = &giveUp_};
        lock.unlock();
        const std::optional<std::string> message = report.finish(wait);
        // The callback runs without the mutex, so it may call append, but busy_ is still true:
        // wait() called from inside it would never return.
        if (message && !giveUp_.load(std::memory_order_relaxed)) {
            failed_(*message);
        }
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace corvane
