/*
 * Condenses the outcomes of a batch's runs into one set of figures and writes them two ways, as a
 * table and as tab-separated columns. A SummaryTally takes the runs one at a time and can give its
 * summary at any point, since summary() changes nothing in it; summarise() does the same for runs
 * already collected. Both writers work from the finished BatchSummary and show the figures of the
 * reaching runs as absent when there are none.
 */
#include "output/run_summary.h"

#include <algorithm>
#include <vector>

#include "output/number_format.h"

namespace corvane {

namespace {

// Sorts its own copy, so the caller's order stays. It needs at least one value, as the even case
// reads values[middle - 1]. For 4, 1, 3, 2 the sorted middle is index 2, and the result is (2 + 3)
// / 2 = 2.5.
double medianOf(std::vector<double> values) {
    std::ranges::sort(values);
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

double meanOf(const std::vector<double>& values) {
    double sum = 0.0;
    for (const double value : values) {
        sum += value;
    }
    return sum / static_cast<double>(values.size());
}

// The tab goes in even without a value, so the columns after it keep their places.
void appendOptional(std::string& line, const std::optional<double>& value) {
    line += '\t';
    if (value) {
        appendRoundTrip(line, *value);
    }
}

// As the batch's lines and the report write a number, with a point.
std::string text(double value) { return formatGeneral(value); }

}  // namespace

void SummaryTally::add(const RunOutcome& run) {
    bests_.push_back(run.bestFitness);
    // Counted whether or not the run reached Min Error: the expected running time charges the
    // unsuccessful runs to the successful ones.
    evaluations_ += static_cast<double>(run.evaluations);
    if (run.reachedMinError) {
        reachedGenerations_.push_back(run.generations);
    }
}

BatchSummary SummaryTally::summary() const {
    BatchSummary summary;
    summary.runs = bests_.size();
    // The medians and means below need at least one value.
    if (bests_.empty()) {
        return summary;
    }
    summary.reached = reachedGenerations_.size();
    summary.reachedShare = static_cast<double>(summary.reached) / static_cast<double>(summary.runs);
    summary.best = *std::ranges::min_element(bests_);
    summary.worst = *std::ranges::max_element(bests_);
    summary.mean = meanOf(bests_);
    summary.median = medianOf(bests_);
    if (!reachedGenerations_.empty()) {
        const std::vector<double> generations(reachedGenerations_.begin(),
                                              reachedGenerations_.end());
        summary.medianGenerations = medianOf(generations);
        summary.meanGenerations = meanOf(generations);
        // Three runs of 100, 200 and 300 evaluations, two of them reaching, give 600 / 2 = 300.
        summary.expectedEvaluations = evaluations_ / static_cast<double>(summary.reached);
    }
    return summary;
}

BatchSummary summarise(std::span<const RunOutcome> outcomes) {
    SummaryTally tally;
    for (const RunOutcome& run : outcomes) {
        tally.add(run);
    }
    return tally.summary();
}

std::string summaryTable(const BatchSummary& summary) {
    // A name in the first column, or none under the one before.
    const auto row = [](std::string_view name, const std::string& value) {
        std::string line = "  " + std::string(name);
        // Values line up at column 24; a longer name still gets one blank after it.
        line.resize(std::max<std::size_t>(line.size() + 1, 24), ' ');
        return line + value + '\n';
    };
    const std::string runs = std::to_string(summary.runs);
    std::string table = "summary of " + runs + " runs\n";
    table += row("reached Min Error", std::to_string(summary.reached) + " of " + runs + " (" +
                                          text(summary.reachedShare * 100.0) + "%)");
    table += row("best fitness", "best    " + text(summary.best));
    table += row("", "median  " + text(summary.median));
    table += row("", "mean    " + text(summary.mean));
    table += row("", "worst   " + text(summary.worst));
    if (summary.medianGenerations && summary.meanGenerations && summary.expectedEvaluations) {
        table += row("generations", "median " + text(*summary.medianGenerations) + ", mean " +
                                        text(*summary.meanGenerations) +
                                        " (of the runs reaching Min Error)");
        table += row("ERT", text(*summary.expectedEvaluations) + " evaluations");
    } else {
        table += row("ERT", "none: no run reached Min Error");
    }
    return table;
}

void appendSummaryColumns(std::string& line, const BatchSummary& summary) {
    line += '\t';
    appendRoundTrip(line, summary.runs);
    line += '\t';
    appendRoundTrip(line, summary.reached);
    // The order must match kSummaryColumns. The share stays a fraction here, where the table shows
    // a percentage.
    for (const double value :
         {summary.reachedShare, summary.best, summary.median, summary.mean, summary.worst}) {
        line += '\t';
        appendRoundTrip(line, value);
    }
    appendOptional(line, summary.medianGenerations);
    appendOptional(line, summary.meanGenerations);
    appendOptional(line, summary.expectedEvaluations);
}

}  // namespace corvane
