/*
 * Turns finished runs into the history, IOH and summary outputs of a batch. recordRun copies what
 * a run left, formatRecord renders it to text once, and write appends the texts in the order of
 * its span and then tallies the outcomes. open comes first, since write and finish use only the
 * outputs it opened, and finish comes last, drawing the summary from the tally and closing them.
 * Faults travel back as message strings.
 */
#include "control/batch_records.h"

#include <utility>

#include "control/batch_summary.h"

namespace corvane {

RunRecord recordRun(const RecordPaths& paths, const RunTag& tag, const SwarmParams& params,
                    std::span<const HistoryEntry> history, int generations, double bestFitness) {
    RunRecord record;
    record.tag = tag;
    if (paths.needHistory()) {
        record.history.assign(history.begin(), history.end());
    }
    // The comparison is strict: with a minError of 0.00001, a best fitness of exactly 0.00001
    // gives false, and so does NaN.
    record.outcome = {generations, evaluationsBy(generations, tag.popSize), bestFitness,
                      bestFitness < params.minError};
    return record;
}

// A second call does nothing, so a record may be formatted before write, which calls this again.
// Without the flag, the second pass would append to texts already filled, from a history already
// emptied.
void formatRecord(const RecordPaths& paths, RunRecord& record) {
    if (record.formatted) {
        return;
    }
    if (paths.history) {
        appendBatchHistory(record.historyText, record.tag, record.history);
    }
    if (paths.ioh) {
        appendIohBlock(record.iohBlock, record.tag.popSize, record.history);
        appendIohEntry(record.iohEntry, record.tag.popSize, record.history);
    }
    record.history = {};
    record.formatted = true;
}

// Opens in the order history, IOH, summary. The first failure ends it with that output's message,
// and whatever was opened before goes out of scope with records.
std::variant<BatchRecords, std::string> BatchRecords::open(const RecordPaths& paths,
                                                           const SwarmParams& params) {
    BatchRecords records;
    records.paths_ = paths;
    if (paths.history) {
        auto file = TableFile::open(*paths.history, "history file", kBatchHistoryHeader);
        if (auto* message = std::get_if<std::string>(&file)) {
            return std::move(*message);
        }
        records.history_.emplace(std::move(std::get<TableFile>(file)));
    }
    if (paths.ioh) {
        auto folder = IohFolder::open(*paths.ioh, params);
        if (auto* message = std::get_if<std::string>(&folder)) {
            return std::move(*message);
        }
        records.ioh_.emplace(std::move(std::get<IohFolder>(folder)));
    }
    if (paths.summary) {
        auto file = TableFile::open(*paths.summary, "summary file", summaryHeader());
        if (auto* message = std::get_if<std::string>(&file)) {
            return std::move(*message);
        }
        records.summary_.emplace(std::move(std::get<TableFile>(file)));
    }
    return records;
}

std::optional<std::string> BatchRecords::write(std::span<RunRecord* const> runs) {
    std::string lines;
    std::string blocks;
    std::string entries;
    for (RunRecord* run : runs) {
        formatRecord(paths_, *run);
        lines += run->historyText;
        blocks += run->iohBlock;
        entries += run->iohEntry;
    }
    // The history goes before the IOH data because it is the one that can be taken back when the
    // other fails.
    if (history_) {
        if (auto fault = history_->append(lines)) {
            return fault;
        }
    }
    if (ioh_) {
        if (auto fault = ioh_->append(blocks, entries)) {
            // The history then holds the same runs as the IOH data.
            if (history_) {
                history_->withdrawLast();
            }
            return fault;
        }
    }
    // Reached only when no append reported a fault, so the summary never counts a run whose
    // records were refused.
    for (const RunRecord* run : runs) {
        tally_.add(run->outcome);
    }
    return std::nullopt;
}

std::optional<std::string> BatchRecords::finish(const RunRequest& request, std::uint64_t firstSeed,
                                                bool complete, std::ostream& messages) {
    std::optional<std::string> fault;
    // Keeps the earliest fault and drops later ones, so that each output is still closed after one
    // has failed.
    const auto keepFirst = [&fault](std::optional<std::string> next) {
        if (!fault) {
            fault = std::move(next);
        }
    };
    // The table goes to messages even when no summary file was asked for; a stopped batch or a
    // single run gets neither table nor line.
    if (complete && tally_.runs() >= 2) {
        const BatchSummary summary = tally_.summary();
        messages << summaryTable(summary);
        if (summary_) {
            keepFirst(summary_->append(summaryLine(request, firstSeed, summary)));
        }
    }
    if (history_) {
        keepFirst(history_->close());
    }
    if (ioh_) {
        keepFirst(ioh_->close());
    }
    if (summary_) {
        keepFirst(summary_->close());
    }
    return fault;
}

}  // namespace corvane
