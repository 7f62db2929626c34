/*
 * Turns the words of a command line into a CommandLine or one error message, and turns a run's
 * recipe back into a command that repeats it. parseCommandLine walks the words: single-dash words
 * are set aside for the window toolkit, while each long option goes through getopt_long by itself
 * and its value into the CommandLine through OptionStore. Only once every word is read does settle
 * check how the options go together, so their order does not matter to those checks. One set of
 * tables drives the parsing, the help text, the list of possibilities and the repeat command.
 */
#include "cli/command_options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include "control/field_messages.h"
#include "control/utf8_text.h"
#include "output/animation_encoder.h"

namespace corvane {

namespace {

// The options that fill no field.
enum class Extra {
    // A new enumerator needs a row in kExtraOptions to be reachable, and a case in both helpOf and
    // OptionStore::storeOne, whose switches have no default to catch it.
    function,
    seed,
    batch,
    runs,
    history,
    ioh,
    summary,
    joinedHistory,
    landscape,
    record,
    recordView,
    recordSize,
    recordScale,
    help,
    version
};

// The name must view a null-terminated literal, because readLongOption hands its data() to
// getopt_long as a C string. An empty value also tells takesValue that the option is a switch.
struct ExtraOption {
    Extra id;
    std::string_view name;
    std::string_view value;  // what --help writes after "=", empty for a switch
};

// The upper bound for --runs, itself allowed: 1000000000 is taken, 1000000001 refused.
constexpr std::uint64_t kMostRuns = 1'000'000'000;

// The order is the one --help shows. --record is also the start of three longer names; getopt_long
// prefers an exact match, so --record itself works while the shorter --rec is ambiguous.
constexpr std::array<ExtraOption, 15> kExtraOptions{{
    {Extra::function, "function", "NAME"},
    {Extra::seed, "seed", "N"},
    {Extra::batch, "batch", ""},
    {Extra::runs, "runs", "K"},
    {Extra::history, "history", "FILE"},
    {Extra::ioh, "ioh", "DIR"},
    {Extra::summary, "summary", "FILE"},
    {Extra::joinedHistory, "joined", "FILE"},
    {Extra::landscape, "landscape", ""},
    {Extra::record, "record", "FILE"},
    {Extra::recordView, "record-view", "VIEW"},
    {Extra::recordSize, "record-size", "WxH"},
    {Extra::recordScale, "record-scale", "S"},
    {Extra::help, "help", ""},
    {Extra::version, "version", ""},
}};

// The window toolkit's own single-dash options (Qt's, its X11 platform's
// among them), which reach it untouched; any other single-dash word is a
// mistake. A value goes after a space, or after "=" where the toolkit
// reads that form.
struct ToolkitOption {
    // Written without the dash, which toolkitOption strips before it compares.
    std::string_view name;
    // The following word is taken along as the value, unless it starts with a dash.
    bool takesValue;
    // Whether "-name=value" in one word is accepted. qmljsdebugger has this form alone, so the
    // word after it is never taken as its value.
    bool equalsForm;
};

constexpr std::array<ToolkitOption, 24> kToolkitOptions{{
    {"display", true, false},       {"dograb", false, false},
    {"geometry", true, false},      {"icon", true, false},
    {"name", true, false},          {"nograb", false, false},
    {"platform", true, false},      {"platformpluginpath", true, false},
    {"platformtheme", true, false}, {"plugin", true, false},
    {"qdebug", false, false},       {"qdevel", false, false},
    {"qmljsdebugger", false, true}, {"qwindowgeometry", true, false},
    {"qwindowicon", true, false},   {"qwindowtitle", true, false},
    {"reverse", false, false},      {"session", true, false},
    {"style", true, true},          {"stylesheet", true, true},
    {"testability", false, false},  {"title", true, false},
    {"visual", true, false},        {"widgetcount", false, false},
}};

// Every seed the request can hold.
std::string seedRange() {
    using Seed = decltype(RunRequest::seed)::value_type;
    // The bounds follow the type of the seed field. wholeNumber reads a std::uint64_t, so a change
    // of that type has to be matched there.
    return std::to_string(std::numeric_limits<Seed>::min()) + " to " +
           std::to_string(std::numeric_limits<Seed>::max());
}

// "sphere, rosenbrock, ..." and "0, 1, ...", from the function table.
std::string functionNames() {
    std::string names;
    for (const BenchmarkFunction& function : kBenchmarkFunctions) {
        // The separator goes in front of every name but the first, so none trails at the end.
        names += (names.empty() ? "" : ", ") + std::string(function.name);
    }
    return names;
}

std::string functionCodes() {
    std::string codes;
    for (const BenchmarkFunction& function : kBenchmarkFunctions) {
        // Written just as functionNamed compares them, so each code listed can be given as it
        // stands.
        codes += (codes.empty() ? "" : ", ") + std::to_string(static_cast<int>(function.code));
    }
    return codes;
}

// ".gif, .webm or .mp4", from the writer's table.
std::string animationSuffixes() {
    std::string suffixes;
    const auto formats = animationFormats();
    for (std::size_t k = 0; k < formats.size(); ++k) {
        // The first suffix is tested for first, so a table of one gives no separator at all; two
        // give "a or b" and three "a, b or c".
        suffixes += (k == 0                    ? ""
                     : k + 1 == formats.size() ? " or "
                                               : ", ") +
                    std::string(formats[k].suffix);
    }
    return suffixes;
}

// "16 to 3840 by 16 to 2160", from the request's bounds.
std::string recordSizes() {
    return std::to_string(RecordRequest::kSmallestSide) + " to " +
           std::to_string(RecordRequest::kWidest) + " by " +
           std::to_string(RecordRequest::kSmallestSide) + " to " +
           std::to_string(RecordRequest::kTallest);
}

// What --help says of an option; a "\n" ends a line where the text must.
std::string helpOf(const ExtraOption& option) {
    switch (option.id) {
        case Extra::function:
            return "Fun. Type: " + functionNames() + " or the codes " + functionCodes() +
                   " (default: none)";
        case Extra::seed:
            return "every Run scatters from N, " + seedRange() +
                   "\n(default: a new seed from the clock at every Run)";
        case Extra::batch:
            return "no window: check the fields as Set Para. does, then run to the end and print "
                   "one line per run";
        case Extra::runs:
            return "with --batch: K runs, run k from seed N + k - 1\n(default 1)";
        case Extra::history:
            return "with --batch: append a CSV line per generation of every run to FILE";
        case Extra::ioh:
            return "with --batch: add the runs to DIR in the IOHprofiler layout that IOHanalyzer "
                   "reads";
        case Extra::summary:
            return "with --batch: append the batch's settings and summary to FILE as a TSV line";
        case Extra::joinedHistory:
            return "with --batch: run nothing, but summarise the K runs of FILE, the history "
                   "joined from a split sweep's parts";
        case Extra::landscape:
            return "open the landscape window at start";
        case Extra::record:
            return "with --batch: record run 1 as an animation, one frame a generation at 20 a "
                   "second; the kind follows the suffix: " +
                   animationSuffixes() +
                   "; a %d in FILE records every run, the run's number in its place";
        case Extra::recordView:
            return "with --record: what is recorded: plot or landscape, the landscape window's "
                   "picture (default plot)";
        case Extra::recordSize:
            return "with --record-view=landscape: the picture's size, " + recordSizes() +
                   " (default 1280x720)";
        case Extra::recordScale:
            return "with --record-view=plot: the plot at 1, 2 or 3 times its pixel size "
                   "(default 1)";
        case Extra::help:
            return "print this help and exit";
        case Extra::version:
            return "print the name and version and exit";
    }
    // Every enumerator returns above; this is for a value outside the enumeration.
    return {};
}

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

// Asked only for the digits and decimal filters: commandLineTakes refuses nothing under
// KeyFilter::none, so storeOne never builds this message for such a field.
std::string_view keysOf(KeyFilter filter) {
    return filter == KeyFilter::digits ? "digits only" : "digits and '.' only";
}

// The fields in the window's order, which --help and a repeat command follow.
constexpr auto kFieldsInLayoutOrder = [] {
    // Pointers to the rows of kEntryFields, sorted by the id they point at, so the table itself
    // may stand in any order.
    std::array<const EntryField*, kEntryFields.size()> fields{};
    std::ranges::transform(kEntryFields, fields.begin(), [](const EntryField& f) { return &f; });
    std::ranges::sort(fields, {}, &EntryField::id);
    return fields;
}();

using Option = std::variant<const EntryField*, const ExtraOption*>;

// Every long option in --help's order, which the possibilities of an
// ambiguous abbreviation follow too.
constexpr auto kLongOptions = [] {
    // An option's place in this array is also its code for getopt_long, less kFirstCode, so
    // readLongOption can turn the returned code straight back into the option. The fields come
    // first, then the extra options.
    std::array<Option, kEntryFields.size() + kExtraOptions.size()> options{};
    std::ranges::copy(kFieldsInLayoutOrder, options.begin());
    std::ranges::transform(kExtraOptions, options.begin() + kEntryFields.size(),
                           [](const ExtraOption& o) { return Option(&o); });
    return options;
}();

std::string_view nameOf(const Option& option) {
    return std::visit(
        [](const auto* o) {
            // The two row types name the member differently, so the branch must be chosen at
            // compile time; a plain if would not compile for either type.
            if constexpr (std::is_same_v<decltype(o), const EntryField*>) {
                return o->option;
            } else {
                return o->name;
            }
        },
        option);
}

// A field always takes a value; an extra option does when its table row has a placeholder for one.
bool takesValue(const Option& option) {
    const auto* const* extra = std::get_if<const ExtraOption*>(&option);
    return extra == nullptr || !(*extra)->value.empty();
}

// Only what the field's keys can type, and for a decimal field the minus
// of a negative value, which Set Para. takes from a paste; any text in the
// file name, control characters too.
bool commandLineTakes(KeyFilter filter, std::string_view text) {
    if (filter == KeyFilter::none) {
        return true;
    }
    if (filter == KeyFilter::decimal && text.starts_with('-')) {
        // Just one minus is dropped: "-5" is judged as "5", while "--5" still has a minus for
        // passes to judge.
        text.remove_prefix(1);
    }
    // Empty text is taken, since all_of holds for an empty range.
    return std::ranges::all_of(text, [filter](char c) {
        // The step through unsigned char keeps a byte above 127 positive (128 to 255) instead of a
        // negative code. Characters below the space are refused here whatever passes would say of
        // them.
        const auto code = static_cast<std::int16_t>(static_cast<unsigned char>(c));
        return code >= ' ' && passes(filter, code);
    });
}

// The farthest exponent written out: past it a double is 0 or infinite
// anyway, and the plain text stays short.
constexpr int kFarthestExponent = 400;

// Looks at ASCII only, whatever the locale, and unlike std::isdigit may be given a negative char.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A number in exponent form ("1e-8", "-2.5E+3") as the plain decimal that
// says exactly the same ("0.00000001", "-2500"), the point shifted in the
// text, so no rounding comes in; nothing for any other text.
std::optional<std::string> plainDecimal(std::string_view text) {
    // The digits are joined without their point and the point's new place is worked out from the
    // exponent. For "-2.5E+3" the digits are "25", one of them before the point, so the point
    // belongs after digit 1 + 3 = 4; padding gives "2500" and the result "-2500".
    const std::size_t e = text.find_first_of("eE");
    if (e == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view mantissa = text.substr(0, e);
    const bool negative = mantissa.starts_with('-');
    mantissa.remove_prefix(negative ? 1 : 0);
    const std::size_t point = mantissa.find('.');
    // Without a point, find gives npos and substr takes the whole mantissa, which leaves the
    // fraction empty.
    std::string digits(mantissa.substr(0, point));
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
    digits += fraction;
    int exponent = 0;
    const std::string_view power = text.substr(e + 1);
    // std::from_chars reads a minus but not a plus, so a plus is dropped first.
    const std::string_view powerDigits = power.substr(power.starts_with('+') ? 1 : 0);
    const auto [end, ec] =
        std::from_chars(powerDigits.data(), powerDigits.data() + powerDigits.size(), exponent);
    // The digits test refuses a second point or a sign left in the mantissa, as in "1.2.3e4". The
    // comparison of minus signs refuses "+-3", where dropping the plus would uncover a minus. An
    // exponent too large for int shows in ec, and one followed by other text in end.
    if (digits.empty() || !std::ranges::all_of(digits, isDigit) || powerDigits.empty() ||
        powerDigits.starts_with('-') != power.starts_with('-') || ec != std::errc{} ||
        end != powerDigits.data() + powerDigits.size() || exponent < -kFarthestExponent ||
        exponent > kFarthestExponent) {
        return std::nullopt;
    }
    // Where the point goes among the digits, padded with zeros either side.
    std::ptrdiff_t at = static_cast<std::ptrdiff_t>(digits.size() - fraction.size()) + exponent;
    // Here at counts the digits that stand before the point, and may be zero, negative or past the
    // end.
    if (at <= 0) {
        // Leaves exactly one zero before the point. For "1e-8" at is 1 - 8 = -7, so 8 zeros go in
        // front of "1", and the split after the first gives "0" and "00000001".
        digits.insert(0, static_cast<std::size_t>(1 - at), '0');
        at = 1;
    } else if (static_cast<std::size_t>(at) > digits.size()) {
        digits.append(static_cast<std::size_t>(at) - digits.size(), '0');
    }
    std::string whole = digits.substr(0, static_cast<std::size_t>(at));
    std::string part = digits.substr(static_cast<std::size_t>(at));
    // Leading zeros go, but the last digit stays: "007" becomes "7" and "000" becomes "0". In the
    // second case find_first_not_of gives npos, and the minimum keeps one character. The text is
    // never empty here, as at is at least 1.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    // When the part is all zeros or empty, find_last_not_of gives npos, and npos + 1 wraps to 0,
    // so everything is erased and no point is written. "2.50e0" ends as "2.5".
    part.erase(part.find_last_not_of('0') + 1);
    return (negative ? "-" : "") + whole + (part.empty() ? "" : "." + part);
}

// The whole text must be the number: "12x", "+5", a space on either side and empty text give
// nothing, and so does a number past 64 bits, which ec reports instead of wrapping. Leading zeros
// are fine, "007" being 7.
std::optional<std::uint64_t> wholeNumber(std::string_view text) {
    std::uint64_t value = 0;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data(), last, value);
    if (text.empty() || text.front() == '-' || ec != std::errc{} || end != last) {
        return std::nullopt;
    }
    return value;
}

// By the command line's name, the list's spelling or the code.
std::optional<FunctionCode> functionNamed(std::string_view text) {
    // The comparison is exact, case included, and a code must be written as std::to_string writes
    // it, so "01" does not stand for 1. If two rows match, the earlier one wins.
    for (const BenchmarkFunction& function : kBenchmarkFunctions) {
        if (text == function.name || text == function.listName ||
            text == std::to_string(static_cast<int>(function.code))) {
            return function.code;
        }
    }
    return std::nullopt;
}

// The name may be text from the command line, as in unknownOption, so it goes through
// escapedExcerpt as values do.
std::string dashed(std::string_view name) { return "'--" + escapedExcerpt(name) + "'"; }

// For --runs=0 the message reads: invalid argument '0' for '--runs': a whole number from 1 to
// 1000000000.
CommandLineError invalid(std::string_view name, std::string_view value, std::string_view why) {
    return {"invalid argument '" + escapedExcerpt(value) + "' for " + dashed(name) + ": " +
            std::string(why)};
}

// Puts one option's value into line, or says why it cannot.
class OptionStore {
public:
    // Keeps a reference, so the CommandLine must live as long as values are being stored.
    explicit OptionStore(CommandLine& line) : line_(line) {}

    // The pointer type held in the variant picks the storeOne overload, one for a field and one
    // for an extra option.
    std::optional<CommandLineError> store(const Option& option, std::string_view value) {
        return std::visit([this, value](const auto* o) { return this->storeOne(*o, value); },
                          option);
    }

    // What settle can't tell from the CommandLine. An option given with its default value looks
    // the same there as one left out, hence the given flags. Help and version stay apart from the
    // action so that a --batch before or after them can't displace them.
    bool help = false;
    bool version = false;
    bool runsGiven = false;
    bool sizeGiven = false;
    bool scaleGiven = false;

private:
    std::optional<CommandLineError> storeOne(const EntryField& field, std::string_view given) {
        // A number in exponent form goes in as the plain decimal the keys
        // can type, where it has one.
        const std::optional<std::string> plain =
            field.filter == KeyFilter::none ? std::nullopt : plainDecimal(given);
        // The converted text counts only where the field's keys could type it. In a digits field
        // 1e3 goes in as 1000, but 1e-3 would be 0.001, so the text as given is kept, refused
        // below and quoted in the error. The view may point into plain, which has to live until
        // the copy at the end.
        const std::string_view value =
            plain && commandLineTakes(field.filter, *plain) ? std::string_view(*plain) : given;
        if (!commandLineTakes(field.filter, value)) {
            return invalid(
                field.option, value,
                std::string(field.label) + " takes " + std::string(keysOf(field.filter)));
        }
        // Matters for a field with KeyFilter::none, whose text commandLineTakes lets through
        // without looking at it.
        if (!isUtf8(value)) {
            return invalid(field.option, value,
                           std::string(field.label) + " takes UTF-8 text only");
        }
        // Overwrites what an earlier use of the same option stored, so the last one counts.
        line_.request.fieldTexts[entryIndex(field.id)] = std::string(value);
        return std::nullopt;
    }

    std::optional<CommandLineError> storeOne(const ExtraOption& option, std::string_view value) {
        switch (option.id) {
            case Extra::function:
                // Stored before it is checked. A refused value leaves an empty optional behind,
                // but parseCommandLine then returns the error and drops the line.
                line_.request.function = functionNamed(value);
                if (!line_.request.function) {
                    return invalid(option.name, value,
                                   "choose " + functionNames() + " or " + functionCodes());
                }
                return std::nullopt;
            case Extra::seed:
                line_.request.seed = wholeNumber(value);
                if (!line_.request.seed) {
                    return invalid(option.name, value, "a whole number from " + seedRange());
                }
                return std::nullopt;
            case Extra::runs: {
                const std::optional<std::uint64_t> runs = wholeNumber(value);
                if (!runs || *runs == 0 || *runs > kMostRuns) {
                    return invalid(option.name, value,
                                   "a whole number from 1 to " + std::to_string(kMostRuns));
                }
                line_.runs = *runs;
                runsGiven = true;
                return std::nullopt;
            }
            case Extra::record:
                if (!animationKindOf(value)) {
                    return invalid(option.name, value,
                                   "the name must end in " + animationSuffixes());
                }
                // settle reads an empty file as a sign that --record was not given.
                record().file = std::string(value);
                return std::nullopt;
            case Extra::recordView:
                if (value != "plot" && value != "landscape") {
                    return invalid(option.name, value, "choose plot or landscape");
                }
                record().view =
                    value == "plot" ? RecordRequest::View::plot : RecordRequest::View::landscape;
                return std::nullopt;
            case Extra::recordSize:
                return storeSize(option, value);
            case Extra::recordScale:
                if (value != "1" && value != "2" && value != "3") {
                    return invalid(option.name, value, "choose 1, 2 or 3");
                }
                // The check above leaves a single character, so '2' - '0' gives 2.
                record().scale = value[0] - '0';
                scaleGiven = true;
                return std::nullopt;
            case Extra::batch:
                line_.action = CommandLine::Action::batch;
                return std::nullopt;
            case Extra::history:
                line_.records.history = std::string(value);
                return std::nullopt;
            case Extra::ioh:
                line_.records.ioh = std::string(value);
                return std::nullopt;
            case Extra::summary:
                line_.records.summary = std::string(value);
                return std::nullopt;
            case Extra::joinedHistory:
                line_.records.joinedHistory = std::string(value);
                return std::nullopt;
            case Extra::landscape:
                line_.landscape = true;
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

    // WIDTHxHEIGHT, each side within the request's bounds.
    std::optional<CommandLineError> storeSize(const ExtraOption& option, std::string_view value) {
        // "640x480" splits at index 3 into 640 and 480. The split is at the first x, so
        // "640x480x2" leaves "480x2" for the height, which wholeNumber refuses. Without a
        // lower-case x both sides are empty and the size is refused.
        const std::size_t by = value.find('x');
        const std::optional<std::uint64_t> width =
            by == std::string_view::npos ? std::nullopt : wholeNumber(value.substr(0, by));
        const std::optional<std::uint64_t> height =
            by == std::string_view::npos ? std::nullopt : wholeNumber(value.substr(by + 1));
        // A side that did not parse counts as out of bounds, so both optionals hold a value once
        // the check has passed, and the int bounds make the casts below lossless.
        const auto within = [](std::optional<std::uint64_t> side, int most) {
            return side && *side >= RecordRequest::kSmallestSide &&
                   *side <= static_cast<std::uint64_t>(most);
        };
        if (!within(width, RecordRequest::kWidest) || !within(height, RecordRequest::kTallest)) {
            return invalid(option.name, value, "WIDTHxHEIGHT, " + recordSizes());
        }
        record().width = static_cast<int>(*width);
        record().height = static_cast<int>(*height);
        sizeGiven = true;
        return std::nullopt;
    }

    // The details may come before the file; a request without one is
    // refused once the whole line is read.
    RecordRequest& record() {
        // Made only once, so a later --record keeps the view, size or scale already stored.
        if (!line_.record) {
            line_.record.emplace();
        }
        return *line_.record;
    }

    CommandLine& line_;
};

// The whole command line read; what is left is checking how the options go
// together.
std::variant<CommandLine, CommandLineError> settle(CommandLine line, const OptionStore& store) {
    // Comes before the checks, so --help --runs=3 prints the help though --batch is missing. A
    // value refused while reading still wins, as --runs=0 never gets this far. With both options
    // given, help goes first.
    if (store.help || store.version) {
        line.action = store.help ? CommandLine::Action::help : CommandLine::Action::version;
        return line;
    }
    // Toolkit options serve only the window. They can't be refused while reading, because --batch
    // may follow them.
    if (line.action == CommandLine::Action::batch && !line.toolkitArguments.empty()) {
        return CommandLineError{"unrecognized option '" + escapedExcerpt(line.toolkitArguments[0]) +
                                "'"};
    }
    if (store.runsGiven && line.action != CommandLine::Action::batch) {
        return CommandLineError{"option '--runs' needs '--batch'"};
    }
    // The first option given in this order is the one named, not the first on the command line.
    for (const auto& [given, name] :
         {std::pair{line.records.history.has_value(), "history"},
          std::pair{line.records.ioh.has_value(), "ioh"},
          std::pair{line.records.summary.has_value(), "summary"},
          std::pair{line.records.joinedHistory.has_value(), "joined"}}) {
        if (given && line.action != CommandLine::Action::batch) {
            return CommandLineError{"option '--" + std::string(name) + "' needs '--batch'"};
        }
    }
    // The loop above has already made sure of --batch here, so only the seed is left to ask for.
    if (line.records.joinedHistory && !line.request.seed) {
        return CommandLineError{"option '--joined' needs '--seed'"};
    }
    if (line.landscape && line.action == CommandLine::Action::batch) {
        return CommandLineError{"option '--landscape' needs the window, not '--batch'"};
    }
    // A request without a file was made by one of its details alone.
    if (line.record && line.record->file.empty()) {
        return CommandLineError{
            "options '--record-view', '--record-size' and '--record-scale' need '--record'"};
    }
    // sizeGiven is set only after record() has made the request, so line.record holds a value
    // here; the same goes for scaleGiven below.
    if (store.sizeGiven && line.record->view != RecordRequest::View::landscape) {
        return CommandLineError{"option '--record-size' needs '--record-view=landscape'"};
    }
    if (store.scaleGiven && line.record->view != RecordRequest::View::plot) {
        return CommandLineError{"option '--record-scale' needs '--record-view=plot'"};
    }
    if (line.record && line.action != CommandLine::Action::batch) {
        return CommandLineError{"option '--record' needs '--batch'"};
    }
    return line;
}

// A lone "-" is not such a word, so parseCommandLine refuses it as an extra operand.
bool isSingleDashWord(std::string_view argument) {
    return argument.size() > 1 && argument.front() == '-' && argument[1] != '-';
}

const ToolkitOption* toolkitOption(std::string_view word) {
    const std::size_t equals = word.find('=');
    // For "-style=x" the equals sign is at 6 and the name is the 5 characters "style". Without
    // one, npos - 1 is still past the end, so substr takes the rest of the word.
    const std::string_view name = word.substr(1, equals - 1);
    const auto* option = std::ranges::find(kToolkitOptions, name, &ToolkitOption::name);
    // An equals sign is refused where the table lacks that form: "-title=x" gives nullptr, though
    // "-title x" is taken.
    if (option == kToolkitOptions.end() ||
        (equals != std::string_view::npos && !option->equalsForm)) {
        return nullptr;
    }
    return option;
}

// A shell word that stands for text exactly.
std::string shellWord(std::string_view text) {
    // Empty text is not plain, as it has to appear as '' to remain a word at all.
    const bool plain = !text.empty() && std::ranges::all_of(text, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("._-+/:,@%").find(c) != std::string_view::npos;
    });
    if (plain) {
        return std::string(text);
    }
    std::string word = "'";
    for (const char c : text) {
        // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped
        // quote and opens them again: it's becomes 'it'\''s'.
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return word + "'";
}

// As non-templates, this overload and the one for strings are preferred to the template on an
// exact match, which matters because the template's std::to_chars call takes floating-point values
// only.
std::string plainNumber(std::int16_t value) { return std::to_string(value); }

template <typename Real>
std::string plainNumber(Real value) {
    // Fixed notation, the shortest that reads back as the same value, so the
    // decimal keys can type it (and a minus, for a negative one).
    char text[400];
    // The buffer holds any double in this form: the largest needs 309 digits, the smallest 324
    // places after the point. A value that did not fit would give empty text.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return ec == std::errc{} ? std::string(text, end) : std::string();
}

std::string plainNumber(const std::string& value) { return value; }

// The long option that getopt could not take: a name no option starts
// with, or one that several start with.
CommandLineError unknownOption(std::string_view argument) {
    // For "--runs=5" the equals sign is at 6, and 6 - 2 gives the 4 characters "runs". Without one
    // the count stays huge and takes the rest.
    const std::string_view name = argument.substr(2, argument.find('=') - 2);
    std::string possibilities;
    for (const Option& option : kLongOptions) {
        // An empty name, as in "--=x", would match every option, so it is left without
        // possibilities and reported as unrecognized.
        if (!name.empty() && nameOf(option).starts_with(name)) {
            possibilities += " '--" + std::string(nameOf(option)) + "'";
        }
    }
    if (possibilities.empty()) {
        return {"unrecognized option " + dashed(name)};
    }
    return {"option " + dashed(name) + " is ambiguous; possibilities:" + possibilities};
}

// What getopt_long made of the long option at arguments[at]: the option,
// its value and the words they took, or what is wrong.
struct LongOption {
    // The words count is 1 for a switch or "--name=value" and 2 when the value was the next word;
    // parseCommandLine moves on by it.
    Option option;
    std::string value;
    std::size_t words = 1;
};

std::variant<LongOption, CommandLineError> readLongOption(
    std::span<const std::string_view> arguments, std::size_t at) {
    // Above every character getopt_long returns for itself.
    constexpr int kFirstCode = 256;
    // One element more than there are options: the last stays all zeros, the end mark getopt_long
    // looks for.
    std::array<::option, kLongOptions.size() + 1> table{};
    for (std::size_t i = 0; i < kLongOptions.size(); ++i) {
        // The names are literals of the tables, so each ends in a null.
        table[i] = {nameOf(kLongOptions[i]).data(),
                    takesValue(kLongOptions[i]) ? required_argument : no_argument, nullptr,
                    kFirstCode + static_cast<int>(i)};
    }
    // The option and the word after it, the only one its value can take;
    // getopt_long starts afresh on them (optind 0), so nothing it kept from
    // an earlier call is read, and prints nothing itself (opterr 0, ":").
    std::vector<std::string> words{"corvane", std::string(arguments[at])};
    if (at + 1 < arguments.size()) {
        words.emplace_back(arguments[at + 1]);
    }
    // The pointers lead into the strings of words, so words must not grow or change from here on.
    // The extra null ends argv as in main.
    std::vector<char*> argv(words.size() + 1, nullptr);
    std::ranges::transform(words, argv.begin(), [](std::string& word) { return word.data(); });
    // These variables, like optarg and optopt, belong to the whole process, so two threads must
    // not parse at the same time.
    optind = 0;
    opterr = 0;
    // The leading "+" stops the scan at the first word that is no option, so the word after a
    // switch is neither moved nor read.
    const int code =
        ::getopt_long(static_cast<int>(words.size()), argv.data(), "+:", table.data(), nullptr);
    // For a missing value optopt holds the code of the option, which leads back to its full name
    // even if it was abbreviated.
    if (code == ':') {
        return CommandLineError{"option " + dashed(nameOf(kLongOptions[optopt - kFirstCode])) +
                                " requires an argument"};
    }
    // A switch written with a value, such as --batch=1. For an unknown or ambiguous name optopt is
    // 0, and the case goes on to unknownOption.
    if (code == '?' && optopt != 0) {
        return CommandLineError{"option " + dashed(nameOf(kLongOptions[optopt - kFirstCode])) +
                                " doesn't allow an argument"};
    }
    if (code < kFirstCode) {
        return unknownOption(arguments[at]);
    }
    // optind also counts the program name in front: it is 2 after "--runs=5", giving 1 word, and 3
    // after "--runs 5", giving 2. optarg points into words, so the value is copied before they go.
    return LongOption{kLongOptions[code - kFirstCode], optarg != nullptr ? optarg : "",
                      static_cast<std::size_t>(optind - 1)};
}

}  // namespace

std::variant<CommandLine, CommandLineError> parseCommandLine(
    std::span<const std::string_view> arguments) {
    CommandLine line;
    OptionStore store(line);
    for (std::size_t at = 0; at < arguments.size();) {
        const std::string_view argument = arguments[at];
        // No operands are taken, so "--" is allowed only as the last word.
        if (argument == "--") {
            if (at + 1 < arguments.size()) {
                return CommandLineError{"extra operand '" + escapedExcerpt(arguments[at + 1]) +
                                        "'"};
            }
            break;
        }
        // Tested before the single-dash words, among which it would be refused, as the toolkit
        // table has no "h".
        if (argument == "-h") {
            store.help = true;
            ++at;
        } else if (isSingleDashWord(argument)) {
            const ToolkitOption* toolkit = toolkitOption(argument);
            if (toolkit == nullptr) {
                return CommandLineError{"unrecognized option '" + escapedExcerpt(argument) + "'"};
            }
            line.toolkitArguments.push_back(argument);
            ++at;
            // A following word that starts with a dash is left to be read as an option. Long
            // options differ: one that requires a value takes the next word whatever it starts
            // with.
            if (toolkit->takesValue && argument.find('=') == std::string_view::npos &&
                at < arguments.size() && !arguments[at].starts_with('-')) {
                line.toolkitArguments.push_back(arguments[at++]);
            }
        } else if (argument.starts_with("--")) {
            auto read = readLongOption(arguments, at);
            if (auto* error = std::get_if<CommandLineError>(&read)) {
                return std::move(*error);
            }
            const auto& option = std::get<LongOption>(read);
            if (auto error = store.store(option.option, option.value)) {
                return *error;
            }
            at += option.words;
        } else {
            return CommandLineError{"extra operand '" + escapedExcerpt(argument) + "'"};
        }
    }
    // The store still refers to the line moved from here, so settle may read only its flags and
    // must not store through it.
    return settle(std::move(line), store);
}

// The lines of text, broken at spaces to fit width and where it says "\n".
std::vector<std::string_view> wrapped(std::string_view text, std::size_t width) {
    // The lines are views into text, which must outlive them; in optionsHelp the temporary string
    // passed to row lives until row returns.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = std::min(text.find('\n'), text.size());
        if (end > width) {
            // The search starts at index width, so a space just past a full line counts. At width
            // 5, "ab cd ef" breaks at index 5 into "ab cd" and "ef". With no space that early, the
            // line stays whole and runs over.
            const std::size_t space = text.rfind(' ', width);
            end = space == std::string_view::npos ? end : space;
        }
        lines.push_back(text.substr(0, end));
        // Drops the space or "\n" at the break as well; the minimum keeps the last line, which has
        // none, from going past the end.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

std::string optionsHelp() {
    static constexpr std::size_t kColumn = 24;
    static constexpr std::size_t kWidth = 80;
    std::string help;
    const auto row = [&help](std::string left, std::string_view text) {
        left = "  " + left;
        // At least two spaces follow the option. A left part of up to 22 characters, indent
        // included, is filled to column 24; a longer one pushes the text of its first line to the
        // right.
        left.resize(std::max(left.size() + 2, kColumn), ' ');
        for (const std::string_view line : wrapped(text, kWidth - kColumn)) {
            help += left + std::string(line) + "\n";
            // Only the first line carries the option; the others get blanks up to the column.
            left.assign(kColumn, ' ');
        }
    };
    help +=
        "The fields, each filled as if typed (Set Para. checks them as always); a\n"
        "number may also be written in exponent form, 1e-8 filling in 0.00000001:\n";
    for (const EntryField* field : kFieldsInLayoutOrder) {
        row("--" + std::string(field->option) + "=" + std::string(valueName(field->filter)),
            std::string(field->label) + " (default " + std::string(field->defaultText) + ")");
    }
    help += "\nThe function, the seed and runs without a window:\n";
    for (const ExtraOption& option : kExtraOptions) {
        row("--" + std::string(option.name) +
                (option.value.empty() ? std::string() : "=" + std::string(option.value)),
            helpOf(option));
    }
    return help;
}

// Prefers the text in the recipe, as long as the command line would take it back. Otherwise, as
// for a number kept in exponent form, the value in recipe.params is written out as a plain
// decimal.
std::string optionValue(const EntryField& field, const RunRecipe& recipe) {
    const std::string& text = recipe.fieldTexts[entryIndex(field.id)];
    if (commandLineTakes(field.filter, text) && isUtf8(text)) {
        return text;
    }
    return std::visit([&](auto member) { return plainNumber(recipe.params.*member); },
                      field.member);
}

std::optional<std::string> recordingFileFor(const RecordRequest& record, std::uint64_t run) {
    std::string name;
    bool numbered = false;
    for (std::size_t k = 0; k < record.file.size(); ++k) {
        // Only "%d" and "%%" are special; a "%" before another character or at the end stays as it
        // is. For run 3, "run%d_100%%.gif" becomes "run3_100%.gif".
        if (record.file[k] == '%' && k + 1 < record.file.size() &&
            (record.file[k + 1] == 'd' || record.file[k + 1] == '%')) {
            // Steps onto the character after the "%", and the loop's own step then passes it, so
            // the second "%" of a pair can't start another.
            const bool number = record.file[++k] == 'd';
            numbered = numbered || number;
            name += number ? std::to_string(run) : "%";
        } else {
            name += record.file[k];
        }
    }
    // A name without "%d" is good for one file only, so run 1 gets it and later runs get nothing;
    // "%%" does not count as a number.
    if (!numbered && run != 1) {
        return std::nullopt;
    }
    return name;
}

std::string repeatCommand(const RunRecipe& recipe) {
    // Every field is written, even one at its default, so the command does not depend on the
    // defaults. Without --runs it repeats the one run that scattered from this seed.
    std::string command = "corvane --batch --seed=" + std::to_string(recipe.seed);
    for (const EntryField* field : kFieldsInLayoutOrder) {
        // The equals form keeps name and value in one word, so an empty or negative value can't be
        // taken for something else.
        command +=
            " --" + std::string(field->option) + "=" + shellWord(optionValue(*field, recipe));
    }
    const BenchmarkFunction* function = findFunction(recipe.params.funType);
    // A funType that findFunction has no row for leaves the option out.
    if (function != nullptr) {
        command += " --function=" + std::string(function->name);
    }
    return command;
}

}  // namespace corvane
