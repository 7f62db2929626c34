#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "control/entry_fields.h"
#include "control/run_recipe.h"
#include "engine/benchmarks.h"

namespace corvane {

// What a command line asks of the runs: field texts to put in as if typed,
// the function to choose and the seed every Run scatters from.
struct RunRequest {
    std::array<std::optional<std::string>, kEntryFields.size()> fieldTexts{};  // kEntryFields order
    std::optional<FunctionCode> function;
    std::optional<std::uint64_t> seed;
};

// Where a batch keeps what analysis tools read, besides its lines and
// reports: --history=FILE, --ioh=DIR and --summary=FILE.
struct RecordPaths {
    std::optional<std::string> history;
    std::optional<std::string> ioh;
    std::optional<std::string> summary;
    // Runs nothing: the runs are those of this history, joined from a
    // split sweep's parts.
    std::optional<std::string> joinedHistory;

    // Whether the runs must keep their generations.
    bool needHistory() const { return history || ioh; }
    bool any() const { return history || ioh || summary; }
};

// A batch's recording: the file (a "%d" in it stands for the run's number,
// and then every run is recorded, otherwise run 1 alone), the plot's scale
// or the landscape's size.
struct RecordRequest {
    enum class View { plot, landscape };
    static constexpr int kSmallestSide = 16;
    static constexpr int kWidest = 3840;
    static constexpr int kTallest = 2160;

    std::string file;
    int scale = 1;
    View view = View::plot;
    int width = 1280;
    int height = 720;
};

struct CommandLine {
    enum class Action { window, batch, help, version };
    Action action = Action::window;
    RunRequest request;
    std::uint64_t runs = 1;               // --batch only
    RecordPaths records;                  // --batch only
    bool landscape = false;               // the landscape window opens at start
    std::optional<RecordRequest> record;  // --batch only
    // Single-dash options (and an operand straight after one), the window
    // toolkit's own, such as -style=fusion or -platform offscreen.
    std::vector<std::string_view> toolkitArguments;
};

// A command line that cannot be followed: what is wrong, in GNU's words,
// without the program's name in front.
struct CommandLineError {
    std::string message;
};

// GNU style, through glibc's getopt_long: --name=value or --name value, a
// long option shortened to a beginning no other shares, "--" ends the
// options; -h is --help, and of the other single-dash words only the window
// toolkit's own options pass. --help and --version win over everything else
// that is well formed. getopt_long keeps its state in the C library's
// globals, so one thread at a time.
std::variant<CommandLine, CommandLineError> parseCommandLine(
    std::span<const std::string_view> arguments);

// The options part of --help: every option, the field it fills and its
// default.
std::string optionsHelp();

// The text of a field as the command line takes it: the text itself where
// the field's keys could type it, otherwise the value Set Para. read from it
// written plainly.
std::string optionValue(const EntryField& field, const RunRecipe& recipe);

// The file run `run` (from 1) is recorded to: "%d" replaced by its number,
// "%%" by "%"; a name without "%d" records run 1 alone.
std::optional<std::string> recordingFileFor(const RecordRequest& record, std::uint64_t run);

// The command line that repeats the run exactly, its report bar the date:
// every field, the function and the seed, quoted for a POSIX shell.
std::string repeatCommand(const RunRecipe& recipe);

}  // namespace corvane
