/*
 * Flushes a stream and words its failure; errno is copied first, because building the string may
 * allocate and so overwrite it.
 */
#include "cli/standard_output.h"

#include <cerrno>
#include <cstring>

namespace corvane {

std::optional<std::string> standardOutputFailure(std::ostream& out) {
    out.flush();
    if (out) {
        return std::nullopt;
    }
    const int error = errno;
    std::string message = "write error on standard output";
    if (error != 0) {
        message.append(": ").append(std::strerror(error));
    }
    return message;
}

}  // namespace corvane
