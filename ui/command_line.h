#pragma once

#include <ostream>
#include <span>
#include <string_view>
#include <variant>

#include "cli/command_options.h"

namespace corvane {

// Reads the arguments before any window or display is needed. --help and
// --version are answered on out and a bad command line on err, GNU's way;
// their exit status is returned (1 when out did not take the answer, with
// the reason on err). Otherwise the command line to follow.
std::variant<int, CommandLine> readCommandLine(std::span<const std::string_view> arguments,
                                               std::ostream& out, std::ostream& err);

}  // namespace corvane
