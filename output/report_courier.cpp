/*
 * Delivers reports in the caller's thread when they go in at once, and otherwise passes the open
 * file to a job thread that waits for the reader. Failures seen before the hand-over are returned;
 * later ones go to failed_. Jobs given to inTurn() share that thread and the file kept open in
 * held_.
 */
#include "output/report_courier.h"

#include <memory>
#include <utility>
#include <variant>

#include "engine/swarm_state.h"
#include "output/results_file.h"

namespace corvane {

// fileName counts only while no file is held; after that the text goes to the open one until
// close().
std::optional<std::string> HeldResults::append(const std::string& fileName,
                                               const std::function<std::string()>& text,
                                               const ReaderWait& wait) {
    if (file_) {
        file_->next(text);
    } else {
        auto opened = ReportAppend::open(fileName, text);
        if (auto* message = std::get_if<std::string>(&opened)) {
            return std::move(*message);
        }
        file_.emplace(std::move(std::get<ReportAppend>(opened)));
    }
    // The result can be ignored: complete() goes on from the bytes already written, or just
    // reports an ending already reached.
    file_->writeAtOnce();
    return file_->complete(wait);
}

std::optional<std::string> HeldResults::close() {
    std::optional<std::string> message = file_ ? file_->close() : std::nullopt;
    // Emptied even when closing failed, so the next append opens a file afresh.
    file_.reset();
    return message;
}

ReportCourier::ReportCourier(Failed failed, std::chrono::milliseconds patience)
    : failed_(std::move(failed)), patience_(patience), thread_("corvane-report") {}

ReportCourier::~ReportCourier() { stop(); }

std::optional<std::string> ReportCourier::appendReport(const SwarmParams& params,
                                                       const Swarm& swarm, int nIter,
                                                       const SystemFormats& formats) {
    // Capturing by reference is enough, as open() calls text before it returns, even if the report
    // is then handed over.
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
    // writer stays idle meanwhile.
    if ((report.regular() || idle()) && report.writeAtOnce()) {
        // The write has ended, so this only closes the file and yields the message, if any.
        return report.finish();
    }
    {
        const std::lock_guard lock(mutex_);
        if (stopped_) {
            // With the flag already true, finish() tries one more write and then ends with a
            // message instead of waiting.
            static const std::atomic<bool> kGivenUp{true};
            return report.finish(ReaderWait{.patience = {}, .giveUp = &kGivenUp});
        }
    }
    // A job is copied; the report is not.
    auto handed = std::make_shared<ReportAppend>(std::move(report));
    // The job resumes where writeAtOnce() stopped: if a pipe took 4096 of 10000 bytes, it starts
    // at byte 4096. The patience is fixed here, so a later setPatience() leaves this report alone.
    thread_.start([this, handed, patience = patience()](const std::atomic<bool>& giveUp) {
        const std::optional<std::string> message =
            handed->finish(ReaderWait{.patience = patience, .giveUp = &giveUp});
        if (message && !giveUp.load(std::memory_order_relaxed)) {
            failed_(*message);
        }
    });
    return std::nullopt;
}

void ReportCourier::inTurn(InTurn job) {
    thread_.start(
        [this, job = std::move(job), patience = patience()](const std::atomic<bool>& giveUp) {
            job(held_, ReaderWait{.patience = patience, .giveUp = &giveUp});
        });
}

std::chrono::milliseconds ReportCourier::patience() const {
    const std::lock_guard lock(mutex_);
    return patience_;
}

void ReportCourier::setPatience(std::chrono::milliseconds patience) {
    const std::lock_guard lock(mutex_);
    patience_ = patience;
}

// held_ is used by the thread's jobs without a lock, so it is closed only after thread_.stop().
void ReportCourier::stop() {
    {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    // The reports still waiting are dropped, their files closed.
    thread_.stop();
    (void)held_.close();
}

}  // namespace corvane
