#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "cli/exit_status.h"

namespace corvane {

// Standard output can be full, closed or a pipe whose reader has gone, and
// a command that printed nothing must not say it succeeded. Flushes out;
// when it has not taken everything written to it, the message to print
// after kMessagePrefix, with the system's reason when the failed write left
// one in errno (which the caller clears before it starts writing).
std::optional<std::string> standardOutputFailure(std::ostream& out);

// The exit status of a command whose output could not be written.
inline constexpr int kOutputFailed = kExitFailed;

}  // namespace corvane
