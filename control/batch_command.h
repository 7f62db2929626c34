#pragma once

#include <ostream>

#include "control/command_options.h"

namespace corvane {

// corvane --batch: the runs of the command line in the user's locale, with
// Ctrl+C and SIGTERM stopping them and, on a terminal, a progress line.
// Returns the exit status.
int runBatchCommand(const CommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace corvane
