#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// How one run of a batch ended.
struct RunOutcome {
    int generations = 0;
    std::uint64_t evaluations = 0;
    double bestFitness = 0.0;
    // Its best fell below Min Error, which ended it.
    bool reachedMinError = false;
};

// What papers on these methods report of a setting's runs.
struct BatchSummary {
    std::uint64_t runs = 0;
    std::uint64_t reached = 0;  // the runs that reached Min Error
    double reachedShare = 0.0;
    // Of every run's best fitness.
    double best = 0.0;
    double median = 0.0;
    double mean = 0.0;
    double worst = 0.0;
    // Of the runs that reached Min Error; none when none did.
    std::optional<double> medianGenerations;
    std::optional<double> meanGenerations;
    // The expected running time: every run's evaluations over the runs that
    // reached Min Error; none when none did.
    std::optional<double> expectedEvaluations;
};

// The runs of a batch as they are written, kept as little as the figures
// need: every best fitness, the generations of the runs that reached Min
// Error and the evaluations' sum.
class SummaryTally {
public:
    void add(const RunOutcome& run);
    std::uint64_t runs() const { return bests_.size(); }
    // The median of an even count is the mean of the middle two.
    BatchSummary summary() const;

private:
    std::vector<double> bests_;
    std::vector<int> reachedGenerations_;
    double evaluations_ = 0.0;
};

BatchSummary summarise(std::span<const RunOutcome> outcomes);

// The table a person reads on standard error, the numbers as the batch's
// lines write them.
std::string summaryTable(const BatchSummary& summary);

// The summary's columns of a TSV line, each after a tab, the figures that
// do not apply empty; and their names, to follow the settings' in the
// header.
inline constexpr std::string_view kSummaryColumns =
    "\truns\treached\treached_share\tbest\tmedian\tmean\tworst"
    "\tmedian_generations_reached\tmean_generations_reached\tert_evaluations";
void appendSummaryColumns(std::string& line, const BatchSummary& summary);

}  // namespace corvane
