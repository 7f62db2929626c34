#include "ui/command_line.h"

#include "ui/program_identity.h"

namespace corvane {

namespace {

void printUsage(std::ostream& out) {
    out << "Usage: corvane [--help | --version]\n"
           "\n"
           "Shows particle swarm optimisation at work in a window: type the parameters,\n"
           "pick a benchmark function, press Set Para. and Run. A finished run appends\n"
           "a report to the results file named in the window, in the working directory.\n"
           "\n"
           "  --help     print this help and exit\n"
           "  --version  print the name and version and exit\n";
}

}  // namespace

std::optional<int> answerCommandLine(std::span<const std::string_view> arguments,
                                     std::ostream& out) {
    if (arguments.size() != 1) {
        return std::nullopt;
    }
    if (arguments.front() == "--version") {
        out << programName().toStdString() << ' ' << programVersion().toStdString() << '\n';
        return 0;
    }
    if (arguments.front() == "--help") {
        printUsage(out);
        return 0;
    }
    return std::nullopt;
}

}  // namespace corvane
