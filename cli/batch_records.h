#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "cli/command_options.h"
#include "engine/swarm_state.h"
#include "output/batch_history.h"
#include "output/ioh_data.h"
#include "output/run_summary.h"
#include "output/table_file.h"

namespace corvane {

// What one finished run leaves for the records: its generations where the
// history or the IOH data want them, or their text already made.
struct RunRecord {
    RunTag tag;
    std::vector<HistoryEntry> history;
    // The text of the history, the IOH block and the IOH meta-data entry,
    // once made.
    bool formatted = false;
    std::string historyText;
    std::string iohBlock;
    std::string iohEntry;
    RunOutcome outcome;

    std::size_t bytes() const {
        return history.size() * sizeof(HistoryEntry) + historyText.size() + iohBlock.size() +
               iohEntry.size();
    }
};

// The run's record: its generations where they are asked for, and how it
// ended.
RunRecord recordRun(const RecordPaths& paths, const RunTag& tag, const SwarmParams& params,
                    std::vector<HistoryEntry> history, int generations, double bestFitness);

// Makes the record's text from its generations, where it was not made yet.
// Where every core runs a run, each does this for its own, so the one
// writer does not hold the runs up; where a core is spare, the writer does
// it there, off the runs' threads.
void formatRecord(const RecordPaths& paths, RunRecord& record);

// The batch's records, written by the batch's one writer in run order
// after the runs' reports: the history's lines, the IOH blocks and their
// meta-data, and at the end the summary.
class BatchRecords {
public:
    // Opens every file asked for, so a file that cannot be written is known
    // before the first run: the message naming it and the reason.
    static std::variant<BatchRecords, std::string> open(const RecordPaths& paths,
                                                        const SwarmParams& params);

    // The runs next in order; the message when a file did not take them,
    // which ends the writing: what went before stays whole.
    std::optional<std::string> write(std::span<RunRecord* const> runs);

    // Once the last run is written: for a batch that ran every run, two or
    // more, the summary's table to messages and its line to the summary
    // file (a stopped or failed batch's runs stay in the history and the
    // IOH data only); then every file closed. The message when one fails.
    std::optional<std::string> finish(const RunRequest& request, std::uint64_t firstSeed,
                                      bool complete, std::ostream& messages);

private:
    BatchRecords() = default;

    RecordPaths paths_;
    std::optional<TableFile> history_;
    std::optional<IohFolder> ioh_;
    std::optional<TableFile> summary_;
    SummaryTally tally_;
};

// What a batch of `runs` runs from firstSeed would end with, from a history
// that holds them (a split sweep's parts joined): each run's last line says
// how it ended. The summary goes to messages and to the summary file as
// the batch's would; the message when the history does not hold those
// runs, or a file cannot be read or written.
std::optional<std::string> summariseHistory(const RecordPaths& paths, const RunRequest& request,
                                            std::uint64_t runs, std::uint64_t firstSeed,
                                            const SwarmParams& params, std::ostream& messages);

}  // namespace corvane
