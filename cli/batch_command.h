#pragma once

#include <ostream>

#include "cli/command_options.h"
#include "control/frame_sink.h"

namespace corvane {

// corvane --batch: the runs of the command line in the user's locale, with
// Ctrl+C and SIGTERM stopping them and, on a terminal, a progress line.
// Each run's recording, if any, comes from record. Returns the exit status.
int runBatchCommand(const CommandLine& line, std::ostream& out, std::ostream& err,
                    const RecordingFactory& record = {});

}  // namespace corvane
