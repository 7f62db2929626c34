#pragma once

#include <string>
#include <string_view>

namespace corvane {

// The message for a file that could not be written, the same for a report,
// a picture or a table: `What could not be written to "file": reason.`,
// what ("the report") starting with a capital.
std::string writeFailure(std::string_view what, std::string_view fileName, std::string_view reason);

}  // namespace corvane
