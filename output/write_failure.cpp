/*
 * Builds the message by appending the other pieces to its own copy of what.
 */
#include "output/write_failure.h"

#include <cctype>

namespace corvane {

std::string writeFailure(std::string_view what, std::string_view fileName,
                         std::string_view reason) {
    std::string message(what);
    if (!message.empty()) {
        // toupper is undefined for negative values other than EOF, so a plain char goes through
        // unsigned char first.
        message.front() =
            static_cast<char>(std::toupper(static_cast<unsigned char>(message.front())));
    }
    message.append(" could not be written to \"")
        .append(fileName)
        .append("\": ")
        .append(reason)
        .append(".");
    return message;
}

}  // namespace corvane
