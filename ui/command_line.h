#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string_view>

namespace corvane {

// --version and --help are answered on out, before any window or display is
// needed; the exit status is returned. Any other argument, or none, gives
// nullopt: the program starts its window as always.
std::optional<int> answerCommandLine(std::span<const std::string_view> arguments,
                                     std::ostream& out);

}  // namespace corvane
