#pragma once

#include <functional>
#include <optional>
#include <string>

#include "output/report_append.h"

namespace corvane {

class Swarm;
class SystemFormats;
struct SwarmParams;

// The report of one finished run, CR LF line ends, fields in 14-column
// print zones.
std::string formatReport(const SwarmParams& params, const Swarm& swarm, int nIter,
                         const SystemFormats& formats);

// Appends the report to params.outFile in one write, creating the file if
// needed and never rewriting what it holds. Returns a message for the user
// naming the file and the system's reason when that fails. A pipe, a
// socket or a device is waited for while its reader takes data, and given
// up kReaderPatience after it stopped.
std::optional<std::string> appendReport(const SwarmParams& params, const Swarm& swarm, int nIter,
                                        const SystemFormats& formats);

// The same for any text, made by text() once the file is open: a report
// made earlier, as the batch makes them while the runs ahead of it go on.
std::optional<std::string> appendToFile(const std::string& fileName,
                                        const std::function<std::string()>& text,
                                        const ReaderWait& wait = {});

}  // namespace corvane
