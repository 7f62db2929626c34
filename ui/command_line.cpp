/*
 * Turns the arguments into either an exit status or a command line to carry out. Parsing comes
 * first; an error, --version or --help is answered here and yields the int, while window and batch
 * pass through as a CommandLine. Text goes only to the streams given, so the caller decides where
 * it lands.
 */
#include "ui/command_line.h"

#include <cerrno>

#include "control/standard_output.h"
#include "ui/program_identity.h"

namespace corvane {

namespace {

// The same 2 that the usage text promises for a bad command line.
constexpr int kBadCommandLine = 2;

void printUsage(std::ostream& out) {
    // The option list comes from optionsHelp(), but the exit statuses below are written by hand
    // and must be kept in step with the codes returned.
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
           "-style=fusion, still reach it.\n"
           "\n"
           "Exit status: 0 when every run finished, 1 when a report or standard\n"
           "output could not be written, 2 for a bad command line or fields that\n"
           "Set Para. refuses, 130 or 143 when Ctrl+C or SIGTERM stopped a batch.\n";
}

// The status of --help or --version once written: 0 only when all of it went.
int answered(std::ostream& out, std::ostream& err) {
    if (const auto failure = standardOutputFailure(out)) {
        err << "corvane: " << *failure << '\n';
        return kOutputFailed;
    }
    return 0;
}

}  // namespace

std::variant<int, CommandLine> readCommandLine(std::span<const std::string_view> arguments,
                                               std::ostream& out, std::ostream& err) {
    auto parsed = parseCommandLine(arguments);
    if (const auto* error = std::get_if<CommandLineError>(&parsed)) {
        err << "corvane: " << error->message << "\n"
            << "Try 'corvane --help' for more information.\n";
        return kBadCommandLine;
    }
    auto& line = std::get<CommandLine>(parsed);
    // Cleared before anything is written, so that an error number left by an earlier call is not
    // taken for the cause of a failed write.
    errno = 0;
    switch (line.action) {
        case CommandLine::Action::version:
            out << programName().toStdString() << ' ' << programVersion().toStdString() << '\n';
            return answered(out, err);
        case CommandLine::Action::help:
            printUsage(out);
            return answered(out, err);
        case CommandLine::Action::window:
        case CommandLine::Action::batch:
            break;
    }
    // line is a reference into parsed, so without the move the command line would be copied into
    // the result.
    return std::move(line);
}

}  // namespace corvane
