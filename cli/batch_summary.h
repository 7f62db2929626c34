#pragma once

#include <cstdint>
#include <string>

#include "cli/command_options.h"
#include "output/run_summary.h"

namespace corvane {

// The header of a summary file: every field by its option's name, the
// function, the first seed, then the summary's columns.
std::string summaryHeader();

// A batch's line under summaryHeader(): the fields' texts as the runs read
// them (a tab, a line end or a backslash in the file name written as \t,
// \n, \r, \\), the function's name, the first seed and the figures.
std::string summaryLine(const RunRequest& request, std::uint64_t firstSeed,
                        const BatchSummary& summary);

}  // namespace corvane
