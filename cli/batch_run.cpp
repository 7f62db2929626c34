#include "cli/batch_run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "cli/batch_records.h"
#include "cli/batch_watch.h"
#include "cli/standard_output.h"
#include "control/control_panel.h"
#include "control/memory_group.h"
#include "control/memory_rule.h"
#include "control/run_controller.h"
#include "control/run_session.h"
#include "engine/benchmarks.h"
#include "engine/job_thread.h"
#include "engine/parallelism.h"
#include "engine/random_source.h"
#include "engine/swarm_state.h"
#include "output/number_format.h"
#include "output/plot_surface.h"
#include "output/report_append.h"
#include "output/report_courier.h"
#include "output/results_file.h"
#include "output/swarm_plot.h"
#include "output/system_formats.h"

namespace corvane {

namespace {

// The window as the controller sees it, without one: the fields hold what
// the command line gave or their defaults, and a message is kept for the
// batch to print.
class BatchPanel final : public ControlPanel {
public:
    explicit BatchPanel(const RunRequest& request) : request_(request) {}

    void setEnabled(Control, bool) override {}
    void setPauseCaption(std::string_view) override {}
    void setDisplay(Display, std::string_view) override {}
    std::string fieldText(Control id) const override {
        const auto& given = request_.fieldTexts[entryIndex(id)];
        return given.value_or(std::string(entryField(id).defaultText));
    }
    void focusField(Control) override {}
    void setTimerInterval(int) override {}
    void setTimerEnabled(bool enabled) override { timerOn_ = enabled; }
    void showMessage(std::string_view text) override {
        if (!message_) {
            message_ = std::string(text);
        }
    }
    void showAbout() override {}
    void endProgram() override {}

    bool timerOn() const { return timerOn_; }
    const std::optional<std::string>& message() const { return message_; }

private:
    const RunRequest& request_;
    std::optional<std::string> message_;
    bool timerOn_ = false;
};

// Nothing to look at: every dot falls off it.
class BlankSurface final : public PlotSurface {
public:
    float innerWidth() const override { return 0.0F; }
    float innerHeight() const override { return 0.0F; }
    void setBackground(Rgb) override {}
    void setPoints(std::span<const SurfaceDot>) override {}
};

// The system's formats with the separator read once: a batch's locale does
// not change while it runs, and asking for it every generation cost more
// than a small swarm's scoring.
class SteadyFormats final : public SystemFormats {
public:
    explicit SteadyFormats(const SystemFormats& formats)
        : formats_(formats), separator_(formats.decimalSeparator()) {}
    std::string dateTimeNow() const override { return formats_.dateTimeNow(); }
    char decimalSeparator() const override { return separator_; }

private:
    const SystemFormats& formats_;
    char separator_;
};

// One run with its own session, loaded and with Set Para. pressed.
struct OneRun {
    OneRun(const BatchSettings& settings, const SystemFormats& formats, const AvailableMemory& room,
           ReportWriter writeReport, const RecordingStart& recording = {})
        : panel(settings.request),
          session(SessionParts{panel, recording.sink ? recording.sink->surface() : surface, formats,
                               jobs, room, std::move(writeReport)}) {
        if (settings.request.function) {
            session.controller().chooseFunction(*settings.request.function);
        }
        session.controller().onSetPara();
        session.controller().recordInto(recording.sink.get());
        session.controller().watchGenerations(recording.watcher);
    }

    BatchPanel panel;
    BlankSurface surface;
    // The runs are the batch's threads already.
    JobsInPlace jobs;
    RunSession session;
};

// What a finished run leaves for the results file and standard output.
struct FinishedRun {
    std::string fileName;
    std::string report;
    std::string line;
    RunRecord record;

    // What it holds in memory until it is written.
    std::size_t bytes() const { return report.size() + record.bytes(); }
    // bytes() when it was taken into the sequence: the writer may turn the
    // record's generations into text, whose size differs, before it lets
    // the run go.
    std::size_t heldBytes = 0;
};

// Writes the finished runs in run order on the report writer's thread, so
// no run waits for the file: whatever has finished in an unbroken line from
// the next run to write goes to the file in one append, held open from the
// first append to the last, and only then are its lines printed. A run
// that did not finish ends the sequence, so what is written is always runs
// 1 to m; so does a fault, and what was written before stays.
class RunSequence {
public:
    // False when the line could not be printed, which stops the writing.
    using Print = std::function<bool(const std::string&)>;
    using Fail = std::function<void(const std::string&)>;
    // Writes the runs' records after their reports; the message when that
    // fails, which stops the writing.
    using Record = std::function<std::optional<std::string>(std::span<RunRecord* const>)>;

    // At most `ahead` runs are taken beyond the last one written.
    RunSequence(std::uint64_t ahead, BatchState& state, ReportCourier& writer, Print print,
                Fail fail, Record record)
        : ahead_(ahead),
          state_(state),
          writer_(writer),
          print_(std::move(print)),
          fail_(std::move(fail)),
          record_(std::move(record)) {}
    RunSequence(const RunSequence&) = delete;
    RunSequence& operator=(const RunSequence&) = delete;

    // Waits until run is near enough to the writer to be taken; false when
    // stopping() says to stop first.
    bool admit(std::uint64_t run, const std::function<bool()>& stopping) {
        std::unique_lock lock(mutex_);
        if (mayTake(run)) {
            return true;
        }
        state_.waitingForWriter.fetch_add(1);
        // A stop is a flag, not an event: looked at now and then.
        while (!mayTake(run) && !stopping()) {
            room_.wait_for(lock, std::chrono::milliseconds(50));
        }
        state_.waitingForWriter.fetch_sub(1);
        return mayTake(run);
    }

    // Called once for every run taken: with nothing for a run that did not
    // finish.
    void complete(std::uint64_t run, std::optional<FinishedRun> finished) {
        const std::lock_guard lock(mutex_);
        if (ended_) {
            return;
        }
        if (finished) {
            state_.heldRuns.fetch_add(1);
            finished->heldBytes = finished->bytes();
            heldBytes_ += finished->heldBytes;
        }
        waiting_.emplace(run, std::move(finished));
        // One drain at a time takes whatever is ready by then, so the runs
        // that finish while it writes go in one append after it.
        if (!draining_ && nextIsReady()) {
            draining_ = true;
            writer_.inTurn(
                [this](HeldResults& held, const ReaderWait& wait) { drain(held, wait); });
        }
    }

    // Once every run taken has completed: waits for the last reports and
    // closes the file.
    void finish() {
        writer_.inTurn([this](HeldResults& held, const ReaderWait&) {
            if (const auto fault = held.close(); fault && !failed_) {
                failed_ = true;
                fail_(*fault);
            }
        });
        writer_.wait();
    }

private:
    // The runs from the next one on that are done, in order, up to the
    // first that did not finish, which ends the sequence.
    std::vector<FinishedRun> takeReady() {
        std::vector<FinishedRun> ready;
        while (!ended_ && !waiting_.empty() && waiting_.begin()->first == next_) {
            if (!waiting_.begin()->second) {
                ended_ = true;
                dropWaiting();
                break;
            }
            ready.push_back(std::move(*waiting_.begin()->second));
            waiting_.erase(waiting_.begin());
            ++next_;
        }
        return ready;
    }

    void dropWaiting() {
        for (const auto& [run, finished] : waiting_) {
            if (finished) {
                state_.heldRuns.fetch_sub(1);
                heldBytes_ -= finished->heldBytes;
            }
        }
        waiting_.clear();
    }

    // A run the writer is still to take holds back only runs after it; it
    // is itself taken once the writer has caught up, when nothing waits.
    bool mayTake(std::uint64_t run) const {
        return run < written_ + ahead_ && heldBytes_ < kReportBytesAheadOfTheWriter;
    }

    bool nextIsReady() const {
        return !ended_ && !waiting_.empty() && waiting_.begin()->first == next_;
    }

    // On the writer's thread: writes the runs ready in order until none is.
    void drain(HeldResults& held, const ReaderWait& wait) {
        std::unique_lock lock(mutex_);
        for (;;) {
            std::vector<FinishedRun> ready = takeReady();
            if (ready.empty()) {
                draining_ = false;
                return;
            }
            lock.unlock();
            if (!failed_) {
                writeRuns(held, ready, wait);
            }
            lock.lock();
            for (const FinishedRun& run : ready) {
                heldBytes_ -= run.heldBytes;
            }
            written_ += ready.size();
            state_.heldRuns.fetch_sub(ready.size());
            room_.notify_all();
        }
    }

    void writeRuns(HeldResults& held, std::vector<FinishedRun>& runs, const ReaderWait& wait) {
        const auto reports = [&runs] {
            std::string text;
            for (const FinishedRun& run : runs) {
                text += run.report;
            }
            return text;
        };
        if (const auto fault = held.append(runs.front().fileName, reports, wait)) {
            failed_ = true;
            fail_(*fault);
            return;
        }
        std::vector<RunRecord*> records;
        records.reserve(runs.size());
        for (FinishedRun& run : runs) {
            records.push_back(&run.record);
        }
        if (const auto fault = record_(records)) {
            failed_ = true;
            fail_(*fault);
            return;
        }
        for (const FinishedRun& run : runs) {
            if (!print_(run.line)) {
                failed_ = true;
                return;
            }
        }
    }

    const std::uint64_t ahead_;
    BatchState& state_;
    ReportCourier& writer_;
    Print print_;
    Fail fail_;
    Record record_;
    std::mutex mutex_;
    std::condition_variable room_;
    std::map<std::uint64_t, std::optional<FinishedRun>> waiting_;
    std::uint64_t next_ = 0;     // the next run to write
    std::uint64_t written_ = 0;  // the runs written, or given up after a fault
    bool draining_ = false;      // a drain is with the writer
    std::size_t heldBytes_ = 0;  // the reports of the runs not yet written
    bool ended_ = false;
    // The writer's thread's own.
    bool failed_ = false;
};

// A line to standard output from column 0; the message when it did not go.
std::optional<std::string> printLine(BatchState& state, std::ostream& lines,
                                     std::string_view line) {
    const auto terminal = clearTerminal(state);
    errno = 0;
    lines << line;
    return standardOutputFailure(lines);
}

class Batch {
public:
    Batch(const BatchSettings& settings, const SystemFormats& formats, AvailableMemory room,
          std::ostream& lines, std::ostream& messages, BatchState& state, std::uint64_t firstSeed,
          int workers, BatchRecords& records)
        : settings_(settings),
          formats_(formats),
          room_(std::move(room)),
          lines_(lines),
          messages_(messages),
          state_(state),
          firstSeed_(firstSeed),
          records_(records),
          // No core is spare for the writer to make the records' text on:
          // the runs take every one the process may use.
          recordsOnRuns_(workers >= threadCount(Parallelism{})),
          writer_([this](const std::string& message) { fail(message); }),
          sequence_(
              static_cast<std::uint64_t>(workers) + kRunsAheadOfTheWriter, state, writer_,
              [this](const std::string& line) { return printRunLine(line); },
              [this](const std::string& message) { fail(message); },
              [this](std::span<RunRecord* const> runs) { return records_.write(runs); }) {}

    // Once every worker is done: the last reports written.
    void finish() { sequence_.finish(); }

    // Runs taken in order by each worker in turn until none is left.
    void work() {
        for (std::uint64_t run = nextRun_++; run < settings_.runs; run = nextRun_++) {
            if (stopping() || !sequence_.admit(run, [this] { return stopping(); })) {
                complete(run, std::nullopt);
                return;
            }
            runOne(run);
        }
    }

    int status() const {
        if (failed_) {
            return kBatchFailed;
        }
        const int signal = state_.stopSignal.load();
        return signal != 0 ? exitStatusOfSignal(signal) : kBatchSucceeded;
    }

private:
    bool stopping() const {
        return failed_ || state_.stopSignal.load(std::memory_order_relaxed) != 0;
    }

    void runOne(std::uint64_t run) {
        RecordingStart recording;
        if (settings_.record) {
            recording = settings_.record(run + 1, firstSeed_ + run);
            if (recording.failure) {
                fail(*recording.failure);
                complete(run, std::nullopt);
                return;
            }
        }
        std::optional<FinishedRun> finished;
        // The report is made as the window makes it, when the run ends, and
        // kept until the runs before it have written theirs.
        OneRun one(
            settings_, formats_, room_,
            [&finished](const SwarmParams& params, const Swarm& swarm, int nIter,
                        const SystemFormats& formats) {
                finished = FinishedRun{
                    params.outFile, formatReport(params, swarm, nIter, formats), {}, {}};
                return std::optional<std::string>();
            },
            recording);
        RunController& controller = one.session.controller();
        if (settings_.records.needHistory()) {
            one.session.keepHistory();
        }
        controller.fixSeed(firstSeed_ + run);
        controller.onRun();
        while (one.panel.timerOn() && !one.panel.message() && !stopping()) {
            controller.onTick();
        }
        // Closed as the run ends, so a stopped batch leaves a file that plays.
        if (recording.sink) {
            if (const auto failure = recording.sink->finish()) {
                fail(*failure);
                finished.reset();
            }
        }
        if (one.panel.message()) {
            fail(*one.panel.message());
            finished.reset();
        } else if (finished) {
            const ShownGeneration& last = *controller.lastShown();
            const RunTag tag{run + 1, firstSeed_ + run, one.session.params().popSize};
            finished->line = batchLine(tag.run, tag.seed, last);
            finished->record =
                recordRun(settings_.records, tag, one.session.params(), one.session.takeHistory(),
                          last.generation, last.summary.bestValue);
            if (recordsOnRuns_) {
                formatRecord(settings_.records, finished->record);
            }
        }
        complete(run, std::move(finished));
    }

    void complete(std::uint64_t run, std::optional<FinishedRun> finished) {
        sequence_.complete(run, std::move(finished));
    }

    bool printRunLine(const std::string& line) {
        if (const auto failure = printLine(state_, lines_, line)) {
            state_.finishedRuns.fetch_add(1);
            fail(*failure);
            return false;
        }
        state_.finishedRuns.fetch_add(1);
        return true;
    }

    void fail(const std::string& message) {
        const std::lock_guard lock(failMutex_);
        if (!failed_) {
            messages_ << kMessagePrefix << message << '\n';
        }
        failed_ = true;
    }

    const BatchSettings& settings_;
    const SystemFormats& formats_;
    AvailableMemory room_;
    std::ostream& lines_;
    std::ostream& messages_;
    BatchState& state_;
    std::uint64_t firstSeed_;
    std::atomic<std::uint64_t> nextRun_{0};
    std::atomic<bool> failed_{false};
    std::mutex failMutex_;
    BatchRecords& records_;
    const bool recordsOnRuns_;
    // Last, since its jobs print and fail through the members above.
    ReportCourier writer_;
    RunSequence sequence_;
};

// Independent runs share the threads while each stays on one; a swarm big
// enough for the parallel generation uses them all itself.
int workersFor(const BatchSettings& settings, const SwarmParams& params) {
    const Parallelism parallelism{.threads = settings.threads};
    const std::int64_t cells = std::int64_t{params.popSize} * runDimension(params);
    if (!staysSerial(parallelism, cells)) {
        return 1;
    }
    return static_cast<int>(std::min<std::uint64_t>(
        settings.runs, static_cast<std::uint64_t>(threadCount(parallelism))));
}

}  // namespace

std::string batchLine(std::uint64_t run, std::uint64_t seed, const ShownGeneration& last) {
    return std::to_string(run) + '\t' + std::to_string(seed) + '\t' +
           std::to_string(last.generation) + '\t' + formatGeneral(last.summary.bestValue) + '\t' +
           std::to_string(last.summary.bestIndex) + '\n';
}

int runBatch(const BatchSettings& settings, const SystemFormats& formats, std::ostream& lines,
             std::ostream& messages, BatchState& state) {
    // The batch stays in the memory groups it starts in; their limits and
    // usage are read afresh before every run, as the window reads them.
    const std::vector<MemoryGroup> groups = memoryGroups("/");
    const AvailableMemory room = [&groups] { return memoryRoomIn(groups); };
    // Set Para. once on its own, so a refusal comes before anything is run.
    const OneRun check(settings, formats, room, appendReport);
    if (check.panel.message()) {
        messages << kMessagePrefix << *check.panel.message() << '\n';
        return kBatchRefused;
    }
    if (settings.records.joinedHistory) {
        if (const auto fault = summariseHistory(settings.records, settings.request, settings.runs,
                                                settings.request.seed.value_or(0),
                                                check.session.params(), messages)) {
            messages << kMessagePrefix << *fault << '\n';
            return kBatchFailed;
        }
        return kBatchSucceeded;
    }
    auto opened = BatchRecords::open(settings.records, check.session.params());
    if (const auto* fault = std::get_if<std::string>(&opened)) {
        messages << kMessagePrefix << *fault << '\n';
        return kBatchFailed;
    }
    auto& records = std::get<BatchRecords>(opened);
    if (const auto failure = printLine(state, lines, kBatchHeader)) {
        messages << kMessagePrefix << *failure << '\n';
        return kBatchFailed;
    }

    const SteadyFormats steady(formats);
    const std::uint64_t firstSeed = settings.request.seed.value_or(clockSeed());
    const int workers = workersFor(settings, check.session.params());
    Batch batch(settings, steady, room, lines, messages, state, firstSeed, workers, records);
    std::vector<std::jthread> threads;
    threads.reserve(static_cast<std::size_t>(workers - 1));
    for (int w = 1; w < workers; ++w) {
        threads.emplace_back([&batch] { batch.work(); });
    }
    batch.work();
    threads.clear();
    batch.finish();

    int status = batch.status();
    if (const auto fault =
            records.finish(settings.request, firstSeed, status == kBatchSucceeded, messages)) {
        if (status != kBatchFailed) {
            messages << kMessagePrefix << *fault << '\n';
        }
        status = kBatchFailed;
    }
    if (const int signal = signalOfExitStatus(status); signal != 0) {
        const char* name = sigabbrev_np(signal);
        const std::uint64_t finished = state.finishedRuns.load();
        // Seeds wrap past 2^64 - 1 as the runs' own do.
        messages << kMessagePrefix << "stopped by SIG" << (name != nullptr ? name : "?") << "; "
                 << finished << " of " << settings.runs
                 << " runs finished; --seed=" << firstSeed + finished << " goes on from the next\n";
    }
    return status;
}

}  // namespace corvane
