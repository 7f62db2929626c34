/*
 * Settles what can be answered from the arguments alone and passes the rest on. readCommandLine()
 * returns an int when the program should end with that status, or a CommandLine when a window or
 * batch is to follow. Help and version text go through answered(), which turns a failed write into
 * a failing status.
 */
#include "ui/command_line.h"

#include <cerrno>
#include <csignal>

#include "cli/exit_status.h"
#include "cli/standard_output.h"
#include "ui/program_identity.h"

namespace corvane {

namespace {

// The statuses are inserted from the constants and from exitStatusOfSignal(), so the text follows
// a change in their values.
void printUsage(std::ostream& out) {
    out << "Usage: corvane [OPTION]...\n"
           "  or:  corvane --batch [OPTION]...\n"
           "\n"
           "Shows particle swarm optimisation at work in a window: type the parameters,\n"
           "pick a benchmark function, press Set Para. and Run. A finished run appends\n"
           "a report to the results file named in the window, in the working directory.\n"
           "With --batch no window opens: the runs go to their end, each appends its\n"
           "report as the window would and prints one tab-separated line (run, seed,\n"
           "generations, best fitness, best particle) after a header line.\n"
           "\n"
        << optionsHelp()
        << "\n"
           "Options with a value take it as --name=VALUE or --name VALUE; '--' ends the\n"
           "options. The window toolkit's own single-dash options, such as\n"
           "-style=fusion, still reach it; -h is --help. Long options may be\n"
           "abbreviated to any prefix no other option shares.\n"
           "\n"
           "Exit status: "
        << kExitSucceeded << " when every run finished, " << kExitFailed
        << " when a report, a record or standard\n"
           "output could not be written or no display could be opened, "
        << kExitBadCommandLine
        << " for a bad\n"
           "command line or fields that Set Para. refuses, "
        << exitStatusOfSignal(SIGINT) << " or " << exitStatusOfSignal(SIGTERM)
        << " when Ctrl+C or\n"
           "SIGTERM stopped a batch.\n";
}

// The status of --help or --version once written: 0 only when all of it went.
int answered(std::ostream& out, std::ostream& err) {
    // Asked only after the whole text has been written to out, so a failure in any part of it can
    // still change the status.
    if (const auto failure = standardOutputFailure(out)) {
        err << kMessagePrefix << *failure << '\n';
        return kOutputFailed;
    }
    return kExitSucceeded;
}

}  // namespace

std::variant<int, CommandLine> readCommandLine(std::span<const std::string_view> arguments,
                                               std::ostream& out, std::ostream& err) {
    auto parsed = parseCommandLine(arguments);
    // The error is ruled out first, because std::get below throws when the variant holds another
    // alternative.
    if (const auto* error = std::get_if<CommandLineError>(&parsed)) {
        err << kMessagePrefix << error->message << "\n"
            << "Try 'corvane --help' for more information.\n";
        return kExitBadCommandLine;
    }
    auto& line = std::get<CommandLine>(parsed);
    // Cleared before any output, so a nonzero errno afterwards comes from a call made since and
    // not from earlier work.
    errno = 0;
    switch (line.action) {
        case CommandLine::Action::version:
            out << programName().toStdString() << ' ' << programVersion().toStdString() << '\n';
            return answered(out, err);
        case CommandLine::Action::help:
            printUsage(out);
            return answered(out, err);
        // Neither writes anything here; the caller gets the parsed line.
        case CommandLine::Action::window:
        case CommandLine::Action::batch:
            break;
    }
    // line is a reference into parsed, so without the move the return would copy the CommandLine.
    return std::move(line);
}

}  // namespace corvane
