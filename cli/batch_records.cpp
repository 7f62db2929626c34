/*
 * Turns finished runs into the batch's history, IOH and summary output, and can work out the
 * summary again from a history on disk. A run passes through recordRun, then formatRecord, called
 * ahead or from within write, and then write, which appends its text and adds its outcome to a
 * tally. BatchRecords::open comes first and finish last, since finish reads that tally and closes
 * the files. summariseHistory goes its own way: it parses the joined history line by line, checks
 * run numbers and seeds, and fills a separate tally. Failures come back as message strings; an
 * empty optional means success.
 */
#include "cli/batch_records.h"

#include <charconv>
#include <sstream>
#include <utility>

#include "cli/batch_summary.h"

namespace corvane {

RunRecord recordRun(const RecordPaths& paths, const RunTag& tag, const SwarmParams& params,
                    std::vector<HistoryEntry> history, int generations, double bestFitness) {
    RunRecord record;
    record.tag = tag;
    // Without a taker for the generations they are dropped here, so bytes() counts nothing for
    // them.
    if (paths.needHistory()) {
        record.history = std::move(history);
    }
    // The test is strict: with a minError of 0.001, a run that ends on exactly 0.001 does not
    // pass. summariseHistory repeats the same test and must stay in step.
    record.outcome = {generations, evaluationsBy(generations, tag.popSize), bestFitness,
                      bestFitness < params.minError};
    return record;
}

// The formatted flag makes a second call do nothing, so write can call this on every record. The
// flag is a plain bool, so two threads must not format the same record at once.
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
    // The text replaces the generations, so bytes() counts the text alone from here on.
    record.history = {};
    record.formatted = true;
}

// Goes through history, IOH folder and summary in turn and stops at the first that fails. A path
// that was not given leaves its member empty, which is what write and finish test.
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

namespace {

// The runs' text of one kind in one piece: the one run's own where it is
// alone, so it is not copied.
std::string_view joined(std::span<RunRecord* const> runs, std::string RunRecord::*part,
                        std::string& room) {
    // The view returned points into the record here and into room otherwise, so both must outlive
    // its use.
    if (runs.size() == 1) {
        return runs.front()->*part;
    }
    // Sizes are added up first so room grows once: texts of 40, 50 and 60 bytes reserve 150.
    std::size_t size = 0;
    for (const RunRecord* run : runs) {
        size += (run->*part).size();
    }
    room.reserve(size);
    for (const RunRecord* run : runs) {
        room += run->*part;
    }
    return room;
}

}  // namespace

// History goes first, then the IOH data, then the tally. A fault returns before the tally is
// touched, so the summary never counts runs that a file refused.
std::optional<std::string> BatchRecords::write(std::span<RunRecord* const> runs) {
    for (RunRecord* run : runs) {
        formatRecord(paths_, *run);
    }
    // Declared out here because the views below may point into them until the appends are done.
    std::string lineRoom;
    std::string blockRoom;
    std::string entryRoom;
    const std::string_view lines = joined(runs, &RunRecord::historyText, lineRoom);
    const std::string_view blocks = joined(runs, &RunRecord::iohBlock, blockRoom);
    const std::string_view entries = joined(runs, &RunRecord::iohEntry, entryRoom);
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
    for (const RunRecord* run : runs) {
        tally_.add(run->outcome);
    }
    return std::nullopt;
}

std::optional<std::string> BatchRecords::finish(const RunRequest& request, std::uint64_t firstSeed,
                                                bool complete, std::ostream& messages) {
    std::optional<std::string> fault;
    // Keeps the first fault only. The argument is evaluated before the call, so each later append
    // or close still takes place after a fault.
    const auto keepFirst = [&fault](std::optional<std::string> next) {
        if (!fault) {
            fault = std::move(next);
        }
    };
    // A single run or an incomplete batch gets no table and no summary line, though the summary
    // file is still closed below.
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

namespace {

// The fields of a history line that say how its run stands.
struct HistoryPoint {
    std::uint64_t run = 0;
    std::uint64_t seed = 0;
    int generation = 0;
    std::uint64_t evaluations = 0;
    double best = 0.0;
};

// Reads the five leading columns and ignores the rest. Each must be followed by a comma, the fifth
// too: "3,12,40,800,0.5,x" gives run 3, seed 12, while a line ending right after 0.5 is turned
// down.
std::optional<HistoryPoint> pointOf(std::string_view line) {
    HistoryPoint point;
    const char* at = line.data();
    const char* end = line.data() + line.size();
    const auto field = [&](auto& value) {
        const auto [next, ec] = std::from_chars(at, end, value);
        if (ec != std::errc() || next == end || *next != ',') {
            return false;
        }
        at = next + 1;
        return true;
    };
    // The order of the calls is the order of the columns, as each success moves at past its comma.
    if (!field(point.run) || !field(point.seed) || !field(point.generation) ||
        !field(point.evaluations) || !field(point.best)) {
        return std::nullopt;
    }
    return point;
}

}  // namespace

std::optional<std::string> summariseHistory(const RecordPaths& paths, const RunRequest& request,
                                            std::uint64_t runs, std::uint64_t firstSeed,
                                            const SwarmParams& params, std::ostream& messages) {
    // joinedHistory must hold a path; it is read without a test.
    const std::string& path = *paths.joinedHistory;
    const std::string name = "the history file '" + path + "'";
    auto read = readSmallFile(path);
    if (auto* reason = std::get_if<std::string>(&read)) {
        return "cannot read " + name + ": " + *reason;
    }
    const std::string text = std::get<std::optional<std::string>>(read).value_or("");
    const std::string wrong = name + " does not hold runs 1 to " + std::to_string(runs) +
                              " from seed " + std::to_string(firstSeed) + ": ";
    if (!text.starts_with(kBatchHistoryHeader)) {
        return wrong + "its first line is not its header";
    }
    SummaryTally tally;
    std::optional<HistoryPoint> last;
    // Closes the run whose last line is in last. Runs must follow on from the tally: with
    // firstSeed 100 and two runs counted, only run 3 from seed 102 is accepted.
    const auto endRun = [&]() -> std::optional<std::string> {
        if (!last) {
            return std::nullopt;
        }
        if (last->run != tally.runs() + 1 || last->seed != firstSeed + tally.runs()) {
            return wrong + "run " + std::to_string(last->run) + " from seed " +
                   std::to_string(last->seed) + " comes where run " +
                   std::to_string(tally.runs() + 1) + " should";
        }
        tally.add({last->generation, last->evaluations, last->best, last->best < params.minError});
        return std::nullopt;
    };
    // Reading starts right behind the header, so the header constant must include its line end;
    // otherwise the first line would come out empty and be rejected.
    std::istringstream lines(text.substr(kBatchHistoryHeader.size()));
    for (std::string line; std::getline(lines, line);) {
        const std::optional<HistoryPoint> point = pointOf(line);
        if (!point) {
            return wrong + "a line is not a history line: '" + std::move(line) + "'";
        }
        // A new run number shows that the line before was its run's last, so endRun must come
        // before last is overwritten.
        if (last && point->run != last->run) {
            if (auto fault = endRun()) {
                return fault;
            }
        }
        last = point;
    }
    // No further line follows the final run to end it. With no lines at all this adds nothing, and
    // the count below decides.
    if (auto fault = endRun()) {
        return fault;
    }
    if (tally.runs() != runs) {
        return wrong + "it holds " + std::to_string(tally.runs());
    }
    const BatchSummary summary = tally.summary();
    messages << summaryTable(summary);
    if (!paths.summary) {
        return std::nullopt;
    }
    // Opened only once the history has passed its checks, so a rejected history leaves the summary
    // file alone.
    auto file = TableFile::open(*paths.summary, "summary file", summaryHeader());
    if (auto* message = std::get_if<std::string>(&file)) {
        return std::move(*message);
    }
    auto& summaryFile = std::get<TableFile>(file);
    if (auto fault = summaryFile.append(summaryLine(request, firstSeed, summary))) {
        return fault;
    }
    return summaryFile.close();
}

}  // namespace corvane
