/*
 * Feeds argument lists to readCommandLine and compares the parsed request, the exit status and the
 * exact text written to its two streams. The read helper runs one list against fresh string
 * streams and returns an Answer, whose variant holds either a status or a parsed CommandLine. Help
 * and version end with status 0, a refused line with 2, and output that could not be written in
 * full with 1. Since std::get throws on the wrong alternative, the tests usually assert which one
 * is held before they take it out. Some expectations are built from the program's own field and
 * function tables, others spell out the wording, so a changed message or option has to be changed
 * here too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/command_options.h"
#include "control/entry_fields.h"
#include "tests/support/full_output.h"
#include "ui/command_line.h"
#include "ui/program_identity.h"

namespace corvane {
namespace {

// What one call left behind: an int when the program should end at once with that status, a
// CommandLine when it should go on.
struct Answer {
    std::variant<int, CommandLine> result;
    std::string out;
    std::string err;
};

// The arguments are views, and toolkitArguments in the result holds views as well. A caller that
// looks at those must keep the argument text alive as long as the Answer; out and err are copies
// and outlive it.
Answer read(const std::vector<std::string_view>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    auto result = readCommandLine(arguments, out, err);
    return {std::move(result), out.str(), err.str()};
}

// Follows the message in each refusal with status 2. The write error of status 1 comes without it.
const std::string kTry = "Try 'corvane --help' for more information.\n";

// Compares the whole of standard error, so a second message or a missing hint fails as surely as a
// wrong word.
TEST(CommandLine, BadCommandLinesNameTheOptionAndExitWithTwo) {
    struct Row {
        std::vector<std::string_view> arguments;
        std::string message;
    };
    // Rows about a value of --runs or --record also pass --batch, because without it the option is
    // refused for that reason instead. A word after a space is taken as the value even with one
    // dash, so '-5' reaches the digits rule, while --seed with nothing after it lacks its
    // argument. The seed 18446744073709551616 is 2 to the 64th, one past the largest accepted. In
    // the expected text a doubled backslash stands for one printed backslash: a tab in the
    // argument comes out as the two characters \t, and a byte that is not valid UTF-8 as \x and
    // two hex digits.
    const Row rows[] = {
        {{"--seeed=5"}, "corvane: unrecognized option '--seeed'\n"},
        {{"--population"}, "corvane: option '--population' requires an argument\n"},
        {{"--batch", "--seed"}, "corvane: option '--seed' requires an argument\n"},
        {{"--population=4o"},
         "corvane: invalid argument '4o' for '--population': Popu. Size takes digits only\n"},
        {{"--population", "-5"},
         "corvane: invalid argument '-5' for '--population': Popu. Size takes digits only\n"},
        {{"--min-error=1e-5x"},
         "corvane: invalid argument '1e-5x' for '--min-error': Min Error takes digits and '.' "
         "only\n"},
        {{"--population=4\t0"},
         "corvane: invalid argument '4\\t0' for '--population': Popu. Size takes digits only\n"},
        {{"--function=7"},
         "corvane: invalid argument '7' for '--function': choose sphere, rosenbrock, rastrigin, "
         "griewank, schaffer-f6 or 0, 1, 2, 3, 6\n"},
        {{"--function=Sphere"},
         "corvane: invalid argument 'Sphere' for '--function': choose sphere, rosenbrock, "
         "rastrigin, griewank, schaffer-f6 or 0, 1, 2, 3, 6\n"},
        {{"--seed=18446744073709551616"},
         "corvane: invalid argument '18446744073709551616' for '--seed': a whole number from 0 "
         "to 18446744073709551615\n"},
        {{"--seed=-1"},
         "corvane: invalid argument '-1' for '--seed': a whole number from 0 to "
         "18446744073709551615\n"},
        {{"--batch", "--runs=0"},
         "corvane: invalid argument '0' for '--runs': a whole number from 1 to 1000000000\n"},
        {{"--runs=3"}, "corvane: option '--runs' needs '--batch'\n"},
        {{"--batch", "--record=run.png"},
         "corvane: invalid argument 'run.png' for '--record': the name must end in .gif, .webm "
         "or .mp4\n"},
        {{"--batch", "--record=a.gif", "--record-scale=4"},
         "corvane: invalid argument '4' for '--record-scale': choose 1, 2 or 3\n"},
        {{"--batch", "--record=a.gif", "--record-view=window"},
         "corvane: invalid argument 'window' for '--record-view': choose plot or landscape\n"},
        {{"--record=a.gif"}, "corvane: option '--record' needs '--batch'\n"},
        {{"--batch", "--record-scale=2"},
         "corvane: options '--record-view', '--record-size' and '--record-scale' need "
         "'--record'\n"},
        {{"--batch", "--record-size=640x480"},
         "corvane: options '--record-view', '--record-size' and '--record-scale' need "
         "'--record'\n"},
        {{"--batch", "--record=a.gif", "--record-size=640x480"},
         "corvane: option '--record-size' needs '--record-view=landscape'\n"},
        {{"--batch", "--record=a.gif", "--record-view=landscape", "--record-scale=2"},
         "corvane: option '--record-scale' needs '--record-view=plot'\n"},
        {{"--batch=yes"}, "corvane: option '--batch' doesn't allow an argument\n"},
        {{"--landscape=yes"}, "corvane: option '--landscape' doesn't allow an argument\n"},
        {{"--batch", "--landscape"},
         "corvane: option '--landscape' needs the window, not '--batch'\n"},
        {{"psoutfil.txt"}, "corvane: extra operand 'psoutfil.txt'\n"},
        {{"--", "--population=40"}, "corvane: extra operand '--population=40'\n"},
        {{"--batch", "-style=fusion"}, "corvane: unrecognized option '-style=fusion'\n"},
        // Abbreviations as getopt takes them, named in full once known.
        {{"--m=1"},
         "corvane: option '--m' is ambiguous; possibilities: '--min-error' '--max-velocity' "
         "'--max-position' '--max-iterations'\n"},
        {{"--max", "5"},
         "corvane: option '--max' is ambiguous; possibilities: '--max-velocity' "
         "'--max-position' '--max-iterations'\n"},
        {{"--bat=yes"}, "corvane: option '--batch' doesn't allow an argument\n"},
        {{"--pop"}, "corvane: option '--population' requires an argument\n"},
        {{"--ver=2"}, "corvane: option '--version' doesn't allow an argument\n"},
        {{"--seeds=5"}, "corvane: unrecognized option '--seeds'\n"},
        {{"--func=Sphere"},
         "corvane: invalid argument 'Sphere' for '--function': choose sphere, rosenbrock, "
         "rastrigin, griewank, schaffer-f6 or 0, 1, 2, 3, 6\n"},
        // Single-dash words other than the toolkit's own.
        {{"-seed=5", "--function=sphere"}, "corvane: unrecognized option '-seed=5'\n"},
        {{"-batch"}, "corvane: unrecognized option '-batch'\n"},
        {{"-version"}, "corvane: unrecognized option '-version'\n"},
        {{"-platform=offscreen"}, "corvane: unrecognized option '-platform=offscreen'\n"},
        {{"-hv"}, "corvane: unrecognized option '-hv'\n"},
        {{"-"}, "corvane: extra operand '-'\n"},
        // What the window could not hold as it came.
        {{"--output=caf\xE9.txt"},
         "corvane: invalid argument 'caf\\xE9.txt' for '--output': Output File takes UTF-8 "
         "text only\n"},
        {{"--output", "\xC0\xAF"},
         "corvane: invalid argument '\\xC0\\xAF' for '--output': Output File takes UTF-8 text "
         "only\n"},
        {{"--output=\xED\xA0\x80"},
         "corvane: invalid argument '\\xED\\xA0\\x80' for '--output': Output File takes UTF-8 "
         "text only\n"},
        {{"--output=\xE0\x80\xAF|\xF4\x90\x80\x80|\xE2\x82"},
         "corvane: invalid argument '\\xE0\\x80\\xAF|\\xF4\\x90\\x80\\x80|\\xE2\\x82' for "
         "'--output': Output File takes UTF-8 text only\n"},
        // Quoted as the window quotes, with control characters escaped.
        {{"--seed=\x1B]0;owned\a"},
         "corvane: invalid argument '\\e]0;owned\\a' for '--seed': a whole number from 0 to "
         "18446744073709551615\n"},
        {{"--function=s\u00E9\u0085"},
         "corvane: invalid argument 's\u00E9\\u0085' for '--function': choose sphere, rosenbrock, "
         "rastrigin, griewank, schaffer-f6 or 0, 1, 2, 3, 6\n"},
        {{"\x1B[2J"}, "corvane: extra operand '\\e[2J'\n"},
        {{"--\x1B[2J=1"}, "corvane: unrecognized option '--\\e[2J'\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.arguments));
        const Answer answer = read(row.arguments);
        // Stops the test here if a line was accepted by mistake, since the std::get below would
        // throw.
        ASSERT_TRUE(std::holds_alternative<int>(answer.result));
        EXPECT_EQ(std::get<int>(answer.result), 2);
        EXPECT_EQ(answer.err, row.message + kTry);
        // A refusal goes to standard error alone, so a script reading standard output gets nothing
        // to mistake for an answer.
        EXPECT_EQ(answer.out, "");
    }
}

// The cut counts characters of the argument, not bytes and not the escaped form.
TEST(CommandLine, ARefusedValueIsQuotedToSixtyCharacters) {
    // Far beyond the limit, so the message has to stay short however long the argument is: 60
    // sevens and an ellipsis remain of 100000.
    const std::string digits(100000, '7');
    const Answer answer = read({"--seed=" + digits});
    EXPECT_EQ(answer.err, "corvane: invalid argument '" + digits.substr(0, 60) +
                              "\u2026' for '--seed': a whole number from 0 to "
                              "18446744073709551615\n" +
                              kTry);
    // 62 characters: 59 x, a tab and two accented letters. The tab is the 60th and is kept, though
    // its escape prints as two characters; counted after escaping, the text would already be 61
    // long at that point. The ellipsis replaces the two letters.
    const std::string wide = std::string(59, 'x') + "\t\u00E9\u00E9";
    EXPECT_EQ(read({"--runs=" + wide, "--batch"}).err,
              "corvane: invalid argument '" + std::string(59, 'x') +
                  "\\t\u2026' for '--runs': a whole number from 1 to 1000000000\n" + kTry);
}

// Every value Set Para. accepts goes in as the window would hold it.
TEST(CommandLine, TakesWhatSetParaAccepts) {
    // Control characters and text beyond ASCII are valid in a file name here, and the numbers may
    // be negative, joined by '=' or given as the next word.
    const Answer answer = read({"--output=a\tb\n\r\x1B\u00E9\U0001F600", "--inertia=-0.5",
                                "--min-error", "-0", "--max-velocity=-1"});
    // Streams the program's own message, so an unexpected refusal shows its reason.
    ASSERT_TRUE(std::holds_alternative<CommandLine>(answer.result)) << answer.err;
    const auto& line = std::get<CommandLine>(answer.result);
    // Gives the optional text stored for a control, at the place entryIndex assigns it. A field
    // that was not set compares unequal to every text, the empty one included.
    const auto text = [&line](Control id) { return line.request.fieldTexts[entryIndex(id)]; };
    // The value arrives unescaped; escaping belongs to the messages.
    EXPECT_EQ(text(Control::OutFileText), "a\tb\n\r\x1B\u00E9\U0001F600");
    EXPECT_EQ(text(Control::InertiaWText), "-0.5");
    // Kept as typed: turned into a number and back, the sign of zero could be lost.
    EXPECT_EQ(text(Control::MinErrorText), "-0");
    // Set Para. says what it thinks of it, as in the window.
    EXPECT_EQ(text(Control::MaxVText), "-1");
}

// An abbreviation works as long as one option begins with it. Here --max-p is enough for
// --max-position, while --max alone fits three options and is refused in the table above. Both
// ways of giving a value, '=' and a space, are tried with shortened names.
TEST(CommandLine, LongOptionsMayBeAbbreviated) {
    const Answer answer = read({"--pop=20", "--dim", "3", "--max-p=50", "--out=x.txt", "--f",
                                "griewank", "--se=4", "--b", "--ru=2", "--inert=0.5"});
    ASSERT_TRUE(std::holds_alternative<CommandLine>(answer.result)) << answer.err;
    const auto& line = std::get<CommandLine>(answer.result);
    const auto text = [&line](Control id) { return line.request.fieldTexts[entryIndex(id)]; };
    EXPECT_EQ(text(Control::PopSizeText), "20");
    EXPECT_EQ(text(Control::DimensionText), "3");
    EXPECT_EQ(text(Control::MaxPText), "50");
    EXPECT_EQ(text(Control::OutFileText), "x.txt");
    EXPECT_EQ(text(Control::InertiaWText), "0.5");
    EXPECT_EQ(line.request.function, FunctionCode::griewank);
    EXPECT_EQ(line.request.seed, 4U);
    EXPECT_EQ(line.action, CommandLine::Action::batch);
    EXPECT_EQ(line.runs, 2U);

    // The full expected output: name, space, version, newline.
    const std::string version =
        programName().toStdString() + ' ' + programVersion().toStdString() + '\n';
    EXPECT_EQ(read({"--vers"}).out, version);
    EXPECT_EQ(read({"--v"}).out, version);
    // The long spelling serves as the reference, so these lines prove sameness alone; what the
    // help says is tested in HelpAndVersionWin.
    const std::string help = read({"--help"}).out;
    EXPECT_EQ(read({"--he"}).out, help);
    EXPECT_EQ(read({"-h"}).out, help);
}

TEST(CommandLine, FillsTheFieldsChoosesTheFunctionAndTakesTheSeed) {
    // The seed is 2 to the 64th less one, the largest accepted and one below the value refused
    // above. It would come out wrong if it passed through a signed or a floating type.
    const Answer answer = read({"--population=25", "--dimension", "5", "--output", "-my file-",
                                "--neighbourhood=", "--function", "schaffer-f6",
                                "--seed=18446744073709551615", "--inertia=0.7.1"});
    ASSERT_TRUE(std::holds_alternative<CommandLine>(answer.result)) << answer.err;
    const auto& line = std::get<CommandLine>(answer.result);
    // Without --batch the line asks for the window.
    EXPECT_EQ(line.action, CommandLine::Action::window);
    const auto text = [&line](Control id) { return line.request.fieldTexts[entryIndex(id)]; };
    EXPECT_EQ(text(Control::PopSizeText), "25");
    EXPECT_EQ(text(Control::DimensionText), "5");
    // A value after a space may begin with a dash, as getopt takes it.
    EXPECT_EQ(text(Control::OutFileText), "-my file-");
    // Emptied, as a user may empty a field; Set Para. says what it thinks.
    EXPECT_EQ(text(Control::GloLocText), "");
    // Typed as the keys let it be typed; Set Para. judges the value.
    EXPECT_EQ(text(Control::InertiaWText), "0.7.1");
    // An option left out leaves nullopt, which must stay distinct from the empty text that
    // --neighbourhood= stores.
    EXPECT_EQ(text(Control::MaxVText), std::nullopt);
    EXPECT_EQ(line.request.function, FunctionCode::schafferF6);
    EXPECT_EQ(line.request.seed, 18446744073709551615ULL);
    // Off unless asked for. The option is accepted here because the line has no --batch, which
    // would refuse it.
    EXPECT_FALSE(line.landscape);
    const Answer landscape = read({"--landscape", "--function=rastrigin"});
    ASSERT_TRUE(std::holds_alternative<CommandLine>(landscape.result)) << landscape.err;
    EXPECT_TRUE(std::get<CommandLine>(landscape.result).landscape);
}

TEST(CommandLine, FunctionByNameOrCode) {
    // Walks the program's table, so a function added there is tried by name and by code without a
    // change here.
    for (const BenchmarkFunction& function : kBenchmarkFunctions) {
        // The code is not the place in the list: the refusal message gives 0, 1, 2, 3, 6, so the
        // fifth function is reached by 6 and not by 4.
        for (const std::string& value :
             {std::string(function.name), std::to_string(static_cast<int>(function.code))}) {
            // Named, because read takes views and this text has to outlive them.
            const std::string option = "--function=" + value;
            const Answer answer = read({option});
            ASSERT_TRUE(std::holds_alternative<CommandLine>(answer.result)) << answer.err;
            EXPECT_EQ(std::get<CommandLine>(answer.result).request.function, function.code)
                << value;
        }
    }
}

// As the function list spells them, too.
TEST(CommandLine, FunctionByTheListsSpelling) {
    // These spellings are accepted besides schaffer-f6 and rastrigin and must lead to the same
    // codes.
    const std::pair<std::string_view, FunctionCode> rows[] = {
        {"--function=shaffer-f6", FunctionCode::schafferF6},
        {"--function=rastrigrin", FunctionCode::rastrigin},
    };
    for (const auto& [option, code] : rows) {
        const Answer answer = read({option});
        ASSERT_TRUE(std::holds_alternative<CommandLine>(answer.result)) << answer.err;
        EXPECT_EQ(std::get<CommandLine>(answer.result).request.function, code) << option;
    }
}

TEST(CommandLine, BatchRunsAndTheToolkitsOwnOptions) {
    const Answer batch = read({"--batch", "--runs", "30", "--seed=0"});
    ASSERT_TRUE(std::holds_alternative<CommandLine>(batch.result)) << batch.err;
    EXPECT_EQ(std::get<CommandLine>(batch.result).action, CommandLine::Action::batch);
    EXPECT_EQ(std::get<CommandLine>(batch.result).runs, 30U);
    // Zero is a seed like the others, not a sign that none was given.
    EXPECT_EQ(std::get<CommandLine>(batch.result).request.seed, 0U);

    // Qt's options reach Qt, with a value given after a space.
    const Answer window = read({"-style", "fusion", "--population=9", "-reverse"});
    ASSERT_TRUE(std::holds_alternative<CommandLine>(window.result)) << window.err;
    const auto& toolkit = std::get<CommandLine>(window.result).toolkitArguments;
    // The program's own --population=9 is taken out, and what is left keeps its order, with fusion
    // still behind -style.
    EXPECT_EQ(toolkit, (std::vector<std::string_view>{"-style", "fusion", "-reverse"}));

    // Mixes options whose value is the next word, one joined by '=' and plain switches. The reader
    // has to know which ones take a value: if -platform were treated as a switch, offscreen would
    // be left over and refused as an extra operand, as psoutfil.txt is above.
    const std::vector<std::string_view> words{
        "-platform", "offscreen", "-display", ":5", "-stylesheet=a.qss",    "-widgetcount", "-name",
        "corv",      "-nograb",   "-session", "s1", "-qmljsdebugger=port:1"};
    const Answer all = read(words);
    ASSERT_TRUE(std::holds_alternative<CommandLine>(all.result)) << all.err;
    // The list comes back whole and in order, so no word was dropped or taken for the program's
    // own.
    EXPECT_EQ(std::get<CommandLine>(all.result).toolkitArguments, words);
}

TEST(CommandLine, RecordingTakesTheFileAndTheScale) {
    // The scale comes before the file it depends on, so whether --record is present can be judged
    // only once the whole line has been read. The ending is matched whatever its case.
    const Answer answer =
        read({"--batch", "--record-scale=3", "--record=talk.WEBM", "--record-view=plot"});
    ASSERT_TRUE(std::holds_alternative<CommandLine>(answer.result)) << answer.err;
    const auto& record = std::get<CommandLine>(answer.result).record;
    ASSERT_TRUE(record.has_value());
    // The name keeps the case it was typed in.
    EXPECT_EQ(record->file, "talk.WEBM");
    EXPECT_EQ(record->scale, 3);
    // No recording unless a file is named.
    EXPECT_FALSE(std::get<CommandLine>(read({"--batch"}).result).record.has_value());
}

TEST(CommandLine, TheLandscapesSizeIsWidthByHeightWithinBounds) {
    // A null size means the option is left out; a missing taken means the size is refused.
    struct Row {
        const char* size;
        std::optional<QSize> taken;
    };
    // The first row expects the default, 1280 by 720. Both bounds are inclusive: 16 and 3840 by
    // 2160 pass, while 15, 3841 and 2161 fail on one side with the other side valid. The rest try
    // the form: a small x between two plain numbers, with no sign, space or third part.
    const Row rows[] = {
        {nullptr, QSize(1280, 720)},  {"16x16", QSize(16, 16)},    {"3840x2160", QSize(3840, 2160)},
        {"641x359", QSize(641, 359)}, {"15x720", std::nullopt},    {"1280x15", std::nullopt},
        {"3841x720", std::nullopt},   {"1280x2161", std::nullopt}, {"1280X720", std::nullopt},
        {"1280x", std::nullopt},      {"x720", std::nullopt},      {"1280x720x1", std::nullopt},
        {"+640x480", std::nullopt},   {"640 x 480", std::nullopt}, {"", std::nullopt},
    };
    for (const Row& row : rows) {
        std::vector<std::string_view> words{"--batch", "--record=a.gif", "--record-view=landscape"};
        // Has to live until read returns, because words holds a view of it.
        const std::string option =
            std::string("--record-size=") + (row.size != nullptr ? row.size : "");
        if (row.size != nullptr) {
            words.push_back(option);
        }
        const Answer answer = read(words);
        // A refused row must have a size, even an empty one, because the expected message builds a
        // std::string from it and that cannot be done from null.
        if (!row.taken) {
            EXPECT_EQ(answer.err, "corvane: invalid argument '" + std::string(row.size) +
                                      "' for '--record-size': WIDTHxHEIGHT, 16 to 3840 by 16 "
                                      "to 2160\n" +
                                      kTry)
                << row.size;
            // Falls back to 0 when the line was accepted, so the row fails with its size shown and
            // the loop goes on, where std::get would throw.
            EXPECT_EQ(
                std::get_if<int>(&answer.result) != nullptr ? std::get<int>(answer.result) : 0, 2)
                << row.size;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<CommandLine>(answer.result)) << answer.err;
        const auto& record = *std::get<CommandLine>(answer.result).record;
        EXPECT_EQ(record.view, RecordRequest::View::landscape);
        EXPECT_EQ(QSize(record.width, record.height), *row.taken) << option;
    }
}

TEST(RecordingFile, PercentDRecordsEveryRunUnderItsNumber) {
    // A missing file means that this run is not recorded.
    struct Row {
        const char* pattern;
        std::uint64_t run;
        std::optional<std::string> file;
    };
    // A name without %d records the first run alone, so run 2 of run.gif gives nothing. %% stands
    // for one percent sign and does not count as a number: 100%%.mp4 has no file for run 2, while
    // 100%%-%d.mp4 gives 100%-3.mp4 for run 3. Other sequences, such as %s, stay as they are.
    const Row rows[] = {
        {"run.gif", 1, "run.gif"},         {"run.gif", 2, std::nullopt},
        {"run-%d.gif", 1, "run-1.gif"},    {"run-%d.gif", 12, "run-12.gif"},
        {"100%%-%d.mp4", 3, "100%-3.mp4"}, {"100%%.mp4", 2, std::nullopt},
        {"%s-%d.webm", 4, "%s-4.webm"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(recordingFileFor({row.pattern, 1}, row.run), row.file)
            << row.pattern << " run " << row.run;
    }
}

// Asking for help or the version takes precedence over rules between options, wherever it stands
// on the line.
TEST(CommandLine, HelpAndVersionWin) {
    const std::string version =
        programName().toStdString() + ' ' + programVersion().toStdString() + '\n';
    EXPECT_EQ(read({"--version"}).out, version);
    EXPECT_EQ(read({"--population=7", "--version"}).out, version);

    // Whatever else is well formed on the line, even where it could not
    // be followed.
    const std::vector<std::vector<std::string_view>> lines{
        {"--runs=3", "--version"},
        {"--version", "--runs=3"},
        {"--batch", "-style=fusion", "--version"},
        {"--vers", "--batch", "-reverse"},
    };
    // --runs=3 without --batch is refused with status 2 in the table above; with --version on
    // either side of it the version is printed and standard error stays empty. Rules that tie one
    // option to another therefore have to wait until the line has been searched for these two.
    for (const auto& line : lines) {
        const Answer answer = read(line);
        EXPECT_EQ(answer.out, version) << ::testing::PrintToString(line);
        EXPECT_EQ(answer.err, "") << ::testing::PrintToString(line);
    }
    const std::string fullHelp = read({"--help"}).out;
    for (const auto& line : std::vector<std::vector<std::string_view>>{
             {"--runs=3", "--help"}, {"--batch", "-style", "fusion", "-h"}}) {
        EXPECT_EQ(read(line).out, fullHelp) << ::testing::PrintToString(line);
    }

    const Answer help = read({"--batch", "--help"});
    ASSERT_TRUE(std::holds_alternative<int>(help.result));
    // Success is reported through the same int alternative as a refusal, so the value tells them
    // apart.
    EXPECT_EQ(std::get<int>(help.result), 0);
    // rfind from position 0 can match only at the start, so this tests how the help begins.
    EXPECT_EQ(help.out.rfind("Usage: corvane [OPTION]...\n", 0), 0U) << help.out;
    EXPECT_NE(help.out.find("working directory"), std::string::npos);
    // Every field's option with the field it fills and its default.
    for (const EntryField& field : kEntryFields) {
        // The '=' ends the name, so an option that merely begins with the same letters does not
        // match.
        const std::string row = "--" + std::string(field.option) + "=";
        const std::size_t at = help.out.find(row);
        ASSERT_NE(at, std::string::npos) << field.option;
        // From the option to the end of its line, so the label and default looked for next must
        // stand beside it and not somewhere else in the help.
        const std::string line = help.out.substr(at, help.out.find('\n', at) - at);
        EXPECT_NE(line.find(std::string(field.label) + " (default " +
                            std::string(field.defaultText) + ")"),
                  std::string::npos)
            << line;
    }
    for (const char* option : {"--function=NAME", "--seed=N", "--batch", "--runs=K"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
}

// An answer that did not all go out is no answer: status 1 and why, in one
// line, however much of it went.
TEST(CommandLine, HelpAndVersionFailWhenTheOutputDoesNotTakeThem) {
    // Measured from a run that succeeds, so the limits below follow the texts when these change.
    const std::size_t version = read({"--version"}).out.size();
    const std::size_t help = read({"--help"}).out.size();
    struct Row {
        std::string_view option;
        std::size_t room;
    };
    // No room at all, room for a part, and one byte too little, where nearly the whole answer has
    // gone out and the failure is easiest to miss.
    const Row rows[] = {
        {"--version", 0}, {"--version", version - 1}, {"--help", 0},
        {"--help", 100},  {"--help", help - 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.option) + " with room for " + std::to_string(row.room));
        FullOutput full(row.room);
        std::ostream out(&full);
        std::ostringstream err;
        const std::vector<std::string_view> arguments{row.option};
        // Called directly, because read would supply a string stream that does not run out of
        // room.
        const auto result = readCommandLine(arguments, out, err);
        ASSERT_TRUE(std::holds_alternative<int>(result));
        EXPECT_EQ(std::get<int>(result), 1);
        EXPECT_EQ(err.str(), "corvane: write error on standard output: No space left on device\n");
        // What fits is still written, right up to the limit.
        EXPECT_EQ(full.taken().size(), row.room);
    }
    // Exactly the size of the help: the last byte fits, so this must count as success.
    FullOutput roomy(help);
    std::ostream out(&roomy);
    std::ostringstream err;
    const std::vector<std::string_view> arguments{"--help"};
    EXPECT_EQ(std::get<int>(readCommandLine(arguments, out, err)), 0) << "just room enough";
    EXPECT_EQ(err.str(), "");
}

// The manual page names every option the program takes.
TEST(CommandLine, TheManualPageNamesEveryOption) {
    std::ifstream page(CORVANE_SOURCE_DIR "/packaging/corvane.1");
    std::stringstream text;
    text << page.rdbuf();
    // Also catches a page that could not be opened, which leaves the text empty.
    ASSERT_FALSE(text.str().empty());
    const Answer help = read({"--help"});
    std::istringstream lines(help.out);
    std::string line;
    int options = 0;
    while (std::getline(lines, line)) {
        // Takes the help's lines that start with two spaces and a long option; usage, prose and
        // continued descriptions are passed over.
        if (line.rfind("  --", 0) != 0) {
            continue;
        }
        // Cuts at the first '=' or space after the indent. In '  --seed=N' the '=' is at 8, so six
        // characters from position 2 give --seed.
        std::string option = line.substr(2, line.find_first_of("= ", 2) - 2);
        std::string escaped;
        for (const char c : option) {
            // The page's source writes a dash as \-, so --min-error is looked for as
            // \-\-min\-error.
            escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        }
        // An option with a value is set with .BI, bold name and italic value, a switch with .B.
        // The '=' counts only if it comes before the first space after the indent, so one in the
        // description does not turn a switch into an option with a value.
        EXPECT_NE(
            text.str().find(".B" + std::string(line.find('=') < line.find(' ', 2) ? "I " : " ") +
                            escaped),
            std::string::npos)
            << option;
        ++options;
    }
    // The entry fields plus 15 other options. The exact count notices when the help's layout
    // changes and the loop finds too few lines; a new option that is not an entry field means
    // raising the 15.
    EXPECT_EQ(options, static_cast<int>(kEntryFields.size()) + 15);
}

}  // namespace
}  // namespace corvane
