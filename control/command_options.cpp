/*
 * Turns the argument words into a CommandLine or the first error found, and writes the help text
 * and the command that repeats a run. parseCommandLine walks the words once; a long option is
 * looked up among the entry fields, then among the extra options, and OptionStore puts its value
 * straight into the line, so a repeated option keeps its last value. Rules about combinations wait
 * for settle, which runs when all words are read, so the order of options does not matter to them.
 * Help and repeat commands draw on the same option tables as the parser.
 */
#include "control/command_options.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <system_error>
#include <utility>
#include <variant>

namespace corvane {

namespace {

// The options that fill no field.
enum class Extra { function, seed, batch, runs, help, version };

// One row serves both the parser and --help. A new option needs a row here and a case in
// OptionStore::storeOne; a line break in its help text starts an indented continuation row.
struct ExtraOption {
    Extra id;
    std::string_view name;
    std::string_view value;  // what --help writes after "=", empty for a switch
    std::string_view help;
};

constexpr std::string_view kSeedRange = "a whole number from 0 to 18446744073709551615";
// The refusal text in storeOne spells this limit out, so the two must change together.
constexpr std::uint64_t kMostRuns = 1'000'000'000;

constexpr std::array<ExtraOption, 6> kExtraOptions{{
    {Extra::function, "function", "NAME",
     "Fun. Type: sphere, rosenbrock, rastrigin, griewank,\n"
     "schaffer-f6 or the codes 0, 1, 2, 3, 6 (default: none)"},
    {Extra::seed, "seed", "N",
     "every Run scatters from N, 0 to 18446744073709551615\n"
     "(default: a new seed from the clock at every Run)"},
    {Extra::batch, "batch", "",
     "no window: check the fields as Set Para. does, then run\n"
     "to the end and print one line per run"},
    {Extra::runs, "runs", "K", "with --batch: K runs, run k from seed N + k - 1\n(default 1)"},
    {Extra::help, "help", "", "print this help and exit"},
    {Extra::version, "version", "", "print the name and version and exit"},
}};

// What --help writes for a field's value.
std::string_view valueName(KeyFilter filter) {
    switch (filter) {
        case KeyFilter::digits:
            return "N";
        case KeyFilter::decimal:
            return "X";
        case KeyFilter::none:
            return "FILE";
    }
    return "VALUE";
}

std::string_view keysOf(KeyFilter filter) {
    switch (filter) {
        case KeyFilter::digits:
            return "digits only";
        case KeyFilter::decimal:
            return "digits and '.' only";
        case KeyFilter::none:
            return "no control characters";
    }
    return "";
}

// The fields in the window's order, which --help and a repeat command follow.
constexpr auto kFieldsInLayoutOrder = [] {
    // Sorts pointers by id, which leaves kEntryFields in its own order and lets callers reach the
    // original entries.
    std::array<const EntryField*, kEntryFields.size()> fields{};
    std::ranges::transform(kEntryFields, fields.begin(), [](const EntryField& f) { return &f; });
    std::ranges::sort(fields, {}, &EntryField::id);
    return fields;
}();

// Only what a key can type into the field; control characters never go in.
bool typeable(KeyFilter filter, std::string_view text) {
    // The cast through unsigned char keeps bytes above 127 positive, so the control character test
    // does not catch them and the filter decides. Empty text passes, which lets an option empty a
    // field.
    return std::ranges::all_of(text, [filter](char c) {
        const auto code = static_cast<std::int16_t>(static_cast<unsigned char>(c));
        return code >= ' ' && passes(filter, code);
    });
}

std::optional<std::uint64_t> wholeNumber(std::string_view text) {
    std::uint64_t value = 0;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data(), last, value);
    // The whole text has to be digits: "12x" stops short of last, "+5" does not parse, and
    // 18446744073709551616 overflows and sets ec. Leading zeros are accepted, so "007" is 7.
    if (text.empty() || text.front() == '-' || ec != std::errc{} || end != last) {
        return std::nullopt;
    }
    return value;
}

std::optional<FunctionCode> functionNamed(std::string_view text) {
    for (const BenchmarkFunction& function : kBenchmarkFunctions) {
        // Both comparisons are exact on the text, so "6" finds code 6 while "06" and "Sphere" find
        // nothing.
        if (text == function.name || text == std::to_string(static_cast<int>(function.code))) {
            return function.code;
        }
    }
    return std::nullopt;
}

std::string dashed(std::string_view name) { return "'--" + std::string(name) + "'"; }

// Builds, for example: invalid argument 'x' for '--seed': a whole number from 0 to
// 18446744073709551615.
CommandLineError invalid(std::string_view name, std::string_view value, std::string_view why) {
    return {"invalid argument '" + std::string(value) + "' for " + dashed(name) + ": " +
            std::string(why)};
}

using Option = std::variant<const EntryField*, const ExtraOption*>;

// The entry fields are searched first, so a name present in both tables would mean the field.
std::optional<Option> optionNamed(std::string_view name) {
    const auto* field = std::ranges::find(kEntryFields, name, &EntryField::option);
    if (field != kEntryFields.end()) {
        return field;
    }
    const auto* extra = std::ranges::find(kExtraOptions, name, &ExtraOption::name);
    if (extra != kExtraOptions.end()) {
        return extra;
    }
    return std::nullopt;
}

// Entry fields take a value in every case; an extra option does unless its value text is empty.
bool takesValue(const Option& option) {
    const auto* const* extra = std::get_if<const ExtraOption*>(&option);
    return extra == nullptr || !(*extra)->value.empty();
}

// Puts one option's value into line, or says why it cannot.
class OptionStore {
public:
    explicit OptionStore(CommandLine& line) : line_(line) {}

    std::optional<CommandLineError> store(const Option& option, std::string_view value) {
        // The pointer type held in the variant selects the storeOne overload, for a field or for
        // an extra option.
        return std::visit([this, value](const auto* o) { return this->storeOne(*o, value); },
                          option);
    }

    // Kept apart from line.action, since --batch may be given as well and settle has to rank them
    // whatever their order.
    bool help = false;
    bool version = false;
    bool runsGiven = false;

private:
    std::optional<CommandLineError> storeOne(const EntryField& field, std::string_view value) {
        if (!typeable(field.filter, value)) {
            return invalid(
                field.option, value,
                std::string(field.label) + " takes " + std::string(keysOf(field.filter)));
        }
        // Only the text is kept here; whether it makes a sensible value is left to Set Para.
        line_.request.fieldTexts[entryIndex(field.id)] = std::string(value);
        return std::nullopt;
    }

    std::optional<CommandLineError> storeOne(const ExtraOption& option, std::string_view value) {
        switch (option.id) {
            case Extra::function:
                // Stored before it is checked; on a refusal the parse ends and the half-filled
                // line is dropped with it.
                line_.request.function = functionNamed(value);
                if (!line_.request.function) {
                    return invalid(option.name, value,
                                   "choose sphere, rosenbrock, rastrigin, griewank, schaffer-f6 "
                                   "or 0, 1, 2, 3, 6");
                }
                return std::nullopt;
            case Extra::seed:
                line_.request.seed = wholeNumber(value);
                if (!line_.request.seed) {
                    return invalid(option.name, value, kSeedRange);
                }
                return std::nullopt;
            case Extra::runs: {
                const std::optional<std::uint64_t> runs = wholeNumber(value);
                if (!runs || *runs == 0 || *runs > kMostRuns) {
                    return invalid(option.name, value, "a whole number from 1 to 1000000000");
                }
                line_.runs = *runs;
                runsGiven = true;
                return std::nullopt;
            }
            case Extra::batch:
                line_.action = CommandLine::Action::batch;
                return std::nullopt;
            case Extra::help:
                help = true;
                return std::nullopt;
            case Extra::version:
                version = true;
                return std::nullopt;
        }
        return std::nullopt;
    }

    CommandLine& line_;
};

// The whole command line read; what is left is checking how the options go
// together.
std::variant<CommandLine, CommandLineError> settle(CommandLine line, const OptionStore& store) {
    // Comes before the checks on combinations, so "--help --runs=3" prints help although --batch
    // is absent. Help wins over version. An error in a single option has already ended the parse
    // by now.
    if (store.help || store.version) {
        line.action = store.help ? CommandLine::Action::help : CommandLine::Action::version;
        return line;
    }
    // Single-dash words were collected without knowing whether a batch was asked for, so they can
    // be refused only here.
    if (line.action == CommandLine::Action::batch && !line.toolkitArguments.empty()) {
        return CommandLineError{"unrecognized option '" + std::string(line.toolkitArguments[0]) +
                                "'"};
    }
    // Cannot be checked when --runs is read, because "--runs=3 --batch" is valid too.
    if (store.runsGiven && line.action != CommandLine::Action::batch) {
        return CommandLineError{"option '--runs' needs '--batch'"};
    }
    return line;
}

bool isLongOption(std::string_view argument) {
    // The length test leaves a bare "--" to be the end-of-options mark.
    return argument.size() > 2 && argument.starts_with("--");
}

bool isShortOption(std::string_view argument) {
    // A lone "-" is no option and ends up refused as an operand.
    return argument.size() > 1 && argument.front() == '-' && !argument.starts_with("--");
}

// A shell word that stands for text exactly.
std::string shellWord(std::string_view text) {
    const bool plain = !text.empty() && std::ranges::all_of(text, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("._-+/:,@%").find(c) != std::string_view::npos;
    });
    if (plain) {
        return std::string(text);
    }
    std::string word = "'";
    for (const char c : text) {
        // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped
        // quote and opens it again: it's becomes 'it'\''s'.
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return word + "'";
}

std::string plainNumber(std::int16_t value) { return std::to_string(value); }

template <typename Real>
std::string plainNumber(Real value) {
    // Fixed notation, the shortest that reads back as the same value, so the
    // decimal keys can type it.
    char text[400];
    // The largest double has 309 digits before the point in this notation, which the buffer holds.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return ec == std::errc{} ? std::string(text, end) : std::string();
}

std::string plainNumber(const std::string& value) { return value; }

// Reads the long option at arguments[at], and its value after a space, which
// moves at past it.
std::optional<CommandLineError> readLongOption(std::span<const std::string_view> arguments,
                                               std::size_t& at, OptionStore& store) {
    const std::string_view argument = arguments[at];
    const std::size_t equals = argument.find('=');
    // For "--seed=5" equals is 6, so 4 characters from position 2 give "seed". Without "=" the
    // count is huge and substr stops at the end of the word.
    const std::string_view name = argument.substr(2, equals - 2);
    const std::optional<Option> option = optionNamed(name);
    if (!option) {
        return CommandLineError{"unrecognized option " + dashed(name)};
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
        if (!takesValue(*option)) {
            return CommandLineError{"option " + dashed(name) + " doesn't allow an argument"};
        }
        // Split at the first "=", so later ones belong to the value, which may also be empty.
        value = argument.substr(equals + 1);
    } else if (takesValue(*option)) {
        if (at + 1 == arguments.size()) {
            return CommandLineError{"option " + dashed(name) + " requires an argument"};
        }
        // The next word is taken whatever it looks like: "--seed --batch" offers "--batch" as the
        // seed, which is then refused.
        value = arguments[++at];
    }
    return store.store(*option, value);
}

}  // namespace

std::variant<CommandLine, CommandLineError> parseCommandLine(
    std::span<const std::string_view> arguments) {
    CommandLine line;
    // The store writes into line by reference, so line has to outlive it.
    OptionStore store(line);
    bool optionsEnded = false;
    bool afterToolkitOption = false;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string_view argument = arguments[at];
        // The flag is read and cleared together, so it covers just the word right after a
        // single-dash option.
        const bool toolkitValue = std::exchange(afterToolkitOption, false);
        if (!optionsEnded && argument == "--") {
            // Later words match none of the option branches, so anything after "--" is refused as
            // an extra operand.
            optionsEnded = true;
        } else if (!optionsEnded && isLongOption(argument)) {
            if (auto error = readLongOption(arguments, at, store)) {
                return *error;
            }
        } else if (!optionsEnded && isShortOption(argument)) {
            line.toolkitArguments.push_back(argument);
            // "-a b" may carry its value in the next word, while "-a=b" already has it. Which
            // single-dash options take values is not known here, so a following plain word is
            // passed along.
            afterToolkitOption = argument.find('=') == std::string_view::npos;
        } else if (toolkitValue && !optionsEnded) {
            line.toolkitArguments.push_back(argument);
        } else {
            return CommandLineError{"extra operand '" + std::string(argument) + "'"};
        }
    }
    // line is moved from here, and the store still refers to it; settle may therefore use the
    // store's flags only.
    return settle(std::move(line), store);
}

std::string optionsHelp() {
    constexpr int kColumn = 24;
    std::string help;
    const auto row = [&help](std::string left, std::string_view text) {
        left = "  " + left;
        // A short left part is padded to column 24; one too long for that still gets two spaces
        // before the text.
        left.resize(std::max<std::size_t>(left.size() + 2, kColumn), ' ');
        std::size_t start = 0;
        // With <= an empty text still gives one row. After the last piece start is size + 1, which
        // ends the loop.
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            help += (start == 0 ? left : std::string(kColumn, ' ')) +
                    std::string(text.substr(start, end - start)) + "\n";
            start = end + 1;
        }
    };
    help += "The fields, each filled as if typed (Set Para. checks them as always):\n";
    for (const EntryField* field : kFieldsInLayoutOrder) {
        row("--" + std::string(field->option) + "=" + std::string(valueName(field->filter)),
            std::string(field->label) + " (default " + std::string(field->defaultText) + ")");
    }
    help += "\nThe function, the seed and runs without a window:\n";
    for (const ExtraOption& option : kExtraOptions) {
        row("--" + std::string(option.name) +
                (option.value.empty() ? std::string() : "=" + std::string(option.value)),
            option.help);
    }
    return help;
}

// Prefers the field's own text, so the repeated run gets exactly what was entered. Text the parser
// would refuse is replaced by the value from the parameters, written so that it can be typed.
std::string optionValue(const EntryField& field, const RunRecipe& recipe) {
    const std::string& text = recipe.fieldTexts[entryIndex(field.id)];
    if (typeable(field.filter, text)) {
        return text;
    }
    // field.member holds pointers to members of different types, and the type picks the
    // plainNumber overload.
    return std::visit([&](auto member) { return plainNumber(recipe.params.*member); },
                      field.member);
}

std::string repeatCommand(const RunRecipe& recipe) {
    std::string command = "corvane --batch --seed=" + std::to_string(recipe.seed);
    // Writes fields at their defaults too, so the command does not depend on what the defaults
    // are.
    for (const EntryField* field : kFieldsInLayoutOrder) {
        command +=
            " --" + std::string(field->option) + "=" + shellWord(optionValue(*field, recipe));
    }
    const BenchmarkFunction* function = findFunction(recipe.params.funType);
    // A funType that matches no function leaves the option out, so the repeated run has no
    // function chosen either.
    if (function != nullptr) {
        command += " --function=" + std::string(function->name);
    }
    return command;
}

}  // namespace corvane
