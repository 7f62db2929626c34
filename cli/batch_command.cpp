#include "cli/batch_command.h"

#include <unistd.h>

#include <clocale>
#include <sstream>

#include "cli/batch_run.h"
#include "cli/batch_watch.h"
#include "output/system_formats.h"
#include "output/write_signals.h"

namespace corvane {

int runBatchCommand(const CommandLine& line, std::ostream& out, std::ostream& err,
                    const RecordingFactory& record) {
    // The numbers and the date as the window, which Qt puts in the user's
    // locale, writes them.
    std::setlocale(LC_ALL, "");
    ignoreWriteSignals();
    const LocaleFormats formats;
    BatchState state;
    // Kept until the progress line is gone, so no message lands inside it.
    std::ostringstream messages;
    int status = kBatchSucceeded;
    {
        const BatchWatch watch(state, line.runs, ::isatty(STDERR_FILENO) == 1);
        status = runBatch({line.request, line.runs, 0, line.records, record}, formats, out,
                          messages, state);
    }
    err << messages.str();
    return status;
}

}  // namespace corvane
