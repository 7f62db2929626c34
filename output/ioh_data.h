#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "output/run_history.h"
#include "output/table_file.h"

namespace corvane {

struct SwarmParams;

// A batch's runs in the IOHprofiler layout, as IOHanalyzer's data-format
// documentation describes it (dataformat.md of IOHanalyzer 0.1.8, the
// "two-column" raw data with the .info meta-data): in the folder, a
// meta-data file IOHprofiler_f<id>_i1.info per function, and the raw data
// data_f<id>/IOHprofiler_f<id>_DIM<D>_i1.dat. The function ids are
// Corvane's codes; every run is instance 1.
//
// The .info holds sections of three lines: the settings as name = value
// pairs (funcId, DIM and algId among them), a line "%", and the data
// file's path with one "1:<evaluations>|<best-so-far>" entry per run.
// The .dat holds one block per run, in the order of those entries: the
// quoted header line, then "<evaluation> <best-so-far>" wherever the
// best-so-far improved, and the run's last evaluation. Every append of
// runs adds a section of its own after the blocks it lists, so the files
// agree after each; IOHanalyzer's reader joins, in order, the sections that
// name one data file.

inline constexpr std::string_view kIohBlockHeader =
    "\"function evaluation\" \"best-so-far f(x)\"\n";
// What the first line of every section Corvane writes begins with.
inline constexpr std::string_view kIohSuite = "suite = 'Corvane'";

// IOHprofiler_f<id>_i1.info and data_f<id>/IOHprofiler_f<id>_DIM<D>_i1.dat,
// within the folder.
std::string iohInfoName(const SwarmParams& params);
std::string iohDataName(const SwarmParams& params);

// The first line of the runs' section: the suite, the function, the
// dimension, that it is minimised, the algorithm named with its settings
// (algId, as IOHanalyzer tells algorithms apart) and each setting on its
// own.
std::string iohSettingsLine(const SwarmParams& params);

// One run of popSize particles, from its history: its block, and its
// meta-data entry (", 1:<evaluations>|<best-so-far>").
void appendIohBlock(std::string& blocks, int popSize, std::span<const HistoryEntry> entries);
void appendIohEntry(std::string& entries, int popSize, std::span<const HistoryEntry> history);

// The IOH data of one batch in a folder, which may hold Corvane's earlier
// runs: new runs go after them, nothing is rewritten.
class IohFolder {
public:
    // Makes the folder (not its parents) and the data folder where they
    // are missing and opens both files. Refused, with the reason in a
    // message naming the folder, when it cannot be made or written, or when
    // it holds IOH data that Corvane did not write or that has other
    // settings for this function and dimension, which IOHanalyzer could
    // not tell apart.
    static std::variant<IohFolder, std::string> open(const std::string& folder,
                                                     const SwarmParams& params);

    // Appends the runs' blocks, then their section of the meta-data; when
    // the meta-data fails the blocks are cut back out, so every block
    // keeps its entry.
    std::optional<std::string> append(std::string_view blocks, std::string_view entries);
    std::optional<std::string> close();

private:
    IohFolder(TableFile info, TableFile data, std::string sectionStart);

    TableFile info_;
    TableFile data_;
    std::string sectionStart_;  // the settings line, "%" and the data file's name
};

}  // namespace corvane
