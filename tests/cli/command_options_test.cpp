/*
 * Checks that command-line options and the command copied from a run agree in both directions.
 * Option texts go through the parser and are compared with the field texts of the resulting
 * request. Recipes go the other way: they become a command, a real shell splits it into words, and
 * the parser turns those back into a request. The last test takes its recipes from runs made
 * through the controller and ends by running the parsed request as a batch, so a text accepted on
 * one side and refused on the other fails here.
 */
#include "cli/command_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "cli/batch_run.h"
#include "control/entry_fields.h"
#include "tests/support/controller_rig.h"
#include "tests/support/fixed_formats.h"
#include "tests/support/scratch_dir.h"

namespace corvane {
namespace {

// The words a POSIX shell makes of the command's arguments, which may hold
// newlines.
std::vector<std::string> shellWords(const std::string& command) {
    // Swaps the program's name for printf, which repeats its format for each argument, so every
    // word comes back ended by a NUL, the one byte an argument cannot hold. The command needs a
    // space after its first word: without one, find gives npos and substr throws.
    const std::string printing = "printf '%s\\0'" + command.substr(command.find(' '));
    std::vector<std::string> words;
    if (FILE* pipe = ::popen(printing.c_str(), "r")) {
        std::string word;
        // The int keeps EOF apart from a byte of value 0xFF, which a char could confuse with it.
        for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
            if (c == '\0') {
                words.push_back(word);
                word.clear();
            } else {
                word += static_cast<char>(c);
            }
        }
        ::pclose(pipe);
    }
    // Empty too when the pipe could not be opened, so a caller should check before relying on the
    // words.
    return words;
}

// A number in exponent form goes into its field as the plain decimal that
// says the same, where the field's keys can type that; other texts are
// refused as before, and a file name is taken as it is.
TEST(CommandOptions, ExponentFormFillsTheFieldAsAPlainDecimal) {
    struct Row {
        std::string_view argument;
        Control field;
        std::optional<std::string> text;  // nothing: refused
    };
    // The exponent moves the decimal point: 123e-2 becomes 1.23 and 0040e0 loses its leading
    // zeros. Population refuses 1e-1 and -4e1, since 0.1 is not whole and -40 has a sign, while
    // Min Error takes -2.5e+3.
    const Row rows[] = {
        {"--min-error=1e-8", Control::MinErrorText, "0.00000001"},
        {"--min-error=1E-5", Control::MinErrorText, "0.00001"},
        {"--min-error=-2.5e+3", Control::MinErrorText, "-2500"},
        {"--inertia=7.25e-1", Control::InertiaWText, "0.725"},
        {"--inertia=123e-2", Control::InertiaWText, "1.23"},
        {"--max-velocity=.5e1", Control::MaxVText, "5"},
        {"--max-position=0e5", Control::MaxPText, "0"},
        {"--max-iterations=2e3", Control::MaxIterText, "2000"},
        {"--population=4.0e1", Control::PopSizeText, "40"},
        {"--population=0040e0", Control::PopSizeText, "40"},
        {"--output=1e5", Control::OutFileText, "1e5"},
        {"--population=1e-1", Control::PopSizeText, std::nullopt},
        {"--population=-4e1", Control::PopSizeText, std::nullopt},
        {"--min-error=1e", Control::MinErrorText, std::nullopt},
        {"--min-error=e5", Control::MinErrorText, std::nullopt},
        {"--min-error=1e--5", Control::MinErrorText, std::nullopt},
        {"--min-error=1e-5x", Control::MinErrorText, std::nullopt},
        {"--min-error=1.2.3e1", Control::MinErrorText, std::nullopt},
        {"--min-error=1e401", Control::MinErrorText, std::nullopt},
    };
    for (const Row& row : rows) {
        const std::string_view arguments[] = {row.argument};
        const auto parsed = parseCommandLine(arguments);
        if (!row.text) {
            EXPECT_TRUE(std::holds_alternative<CommandLineError>(parsed)) << row.argument;
            continue;
        }
        // The error is fetched only if the assertion fails, as the streamed part is not evaluated
        // otherwise; on a parsed line std::get would throw.
        ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed))
            << row.argument << ": " << std::get<CommandLineError>(parsed).message;
        EXPECT_EQ(std::get<CommandLine>(parsed).request.fieldTexts[entryIndex(row.field)], row.text)
            << row.argument;
    }
}

// The copied command, as the shell hands it over and the command line reads
// it, asks for the run the recipe describes: every field's text, the
// function and the seed.
TEST(RepeatCommand, TheShellAndTheCommandLineGiveBackTheRecipe) {
    RunRecipe recipe;
    for (const EntryField& field : kEntryFields) {
        recipe.fieldTexts[entryIndex(field.id)] = std::string(field.defaultText);
    }
    // Quotes of both kinds, two command substitutions, a semicolon and a backslash: if the quoting
    // let the shell act on any of them, the name would come back changed or split.
    recipe.fieldTexts[entryIndex(Control::OutFileText)] = R"(it's "a" $(exit 3); `exit 4` \ c.txt)";
    recipe.fieldTexts[entryIndex(Control::MaxVText)] = "7.25";
    recipe.params.funType = static_cast<std::int16_t>(FunctionCode::griewank);
    // The largest 64-bit unsigned value, 2^64 - 1, which a detour through a signed integer or a
    // double would not preserve.
    recipe.seed = 18446744073709551615ULL;

    const std::string command = repeatCommand(recipe);
    // rfind from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(command.rfind("corvane --batch --seed=18446744073709551615 --population=40 ", 0), 0U)
        << command;
    const std::vector<std::string> words = shellWords(command);
    ASSERT_FALSE(words.empty()) << command;
    // The views point into words, which must stay alive and unchanged while they are read.
    const std::vector<std::string_view> arguments(words.begin(), words.end());
    const auto parsed = parseCommandLine(arguments);
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed))
        << std::get<CommandLineError>(parsed).message;
    const auto& line = std::get<CommandLine>(parsed);
    EXPECT_EQ(line.action, CommandLine::Action::batch);
    EXPECT_EQ(line.request.seed, recipe.seed);
    EXPECT_EQ(line.request.function, FunctionCode::griewank);
    for (const EntryField& field : kEntryFields) {
        EXPECT_EQ(line.request.fieldTexts[entryIndex(field.id)],
                  recipe.fieldTexts[entryIndex(field.id)])
            << field.option;
    }
}

// A text only pasting could put in a field is written as the value Set Para.
// read from it, in a form the field's keys could type.
TEST(RepeatCommand, PastedTextsAreWrittenAsTheirValues) {
    struct Row {
        Control field;
        std::string text;
        void (*set)(SwarmParams&);
        std::string written;
    };
    // Each setter stores the number its text stands for, keeping the recipe's text and parameters
    // in agreement. The 0.9 row guards the float: widened to double, 0.9F is about 0.89999998, yet
    // 0.9 must be written.
    const Row rows[] = {
        {Control::PopSizeText, " 40 ", [](SwarmParams& p) { p.popSize = 40; }, "40"},
        {Control::MinErrorText, "1e-5", [](SwarmParams& p) { p.minError = 1e-5; }, "0.00001"},
        {Control::MaxPText, "+1E2", [](SwarmParams& p) { p.maxP = 100.0F; }, "100"},
        {Control::InertiaWText, "0.9", [](SwarmParams& p) { p.inertiaW = 0.9F; }, "0.9"},
    };
    for (const Row& row : rows) {
        RunRecipe recipe;
        recipe.fieldTexts[entryIndex(row.field)] = row.text;
        row.set(recipe.params);
        EXPECT_EQ(optionValue(entryField(row.field), recipe), row.written) << row.text;
    }
}

// Every run the window can make, its copied command repeats: what a paste
// put in a field and Set Para. accepted, the batch takes back and runs.
TEST(RepeatCommand, TheBatchRunsEveryRunTheWindowAccepted) {
    const ScratchDir dir{"corvane-repeat-command-"};
    struct Row {
        Control field;
        std::string text;
    };
    // File names with control characters test the quoting; numbers with a minus sign, also before
    // a bare point or a zero, test that the parser takes what the fields took.
    const Row rows[] = {
        {Control::OutFileText, "new\nline.txt"}, {Control::OutFileText, "tab\t.txt"},
        {Control::OutFileText, "cr\r.txt"},      {Control::OutFileText, "\x1b]0;title\a.txt"},
        {Control::InertiaWText, "-0.5"},         {Control::InertiaWText, "-.5"},
        {Control::MinErrorText, "-1"},           {Control::MinErrorText, "-0"},
        {Control::MinErrorText, "-1e-5"},        {Control::InertiaWText, "-0"},
    };
    for (const Row& row : rows) {
        // PrintToString escapes the control characters, so a failure names its row legibly.
        SCOPED_TRACE(::testing::PrintToString(row.text));
        ControllerRig rig;
        // Three iterations keep each row's two runs short.
        rig.panel.fields[Control::MaxIterText] = "3";
        rig.panel.fields[Control::OutFileText] = (dir.path() / "results.txt").string();
        if (row.field == Control::OutFileText) {
            // Row names are placed under the scratch directory as well, so the odd files are not
            // created in the working directory.
            rig.panel.fields[row.field] = (dir.path() / row.text).string();
        } else {
            rig.panel.fields[row.field] = row.text;
        }
        ASSERT_TRUE(rig.setParaAndRun()) << ::testing::PrintToString(rig.panel.messages);
        // The run is ticked to its end before its recipe is read and the batch repeats it.
        rig.tickUntilIdle();
        ASSERT_TRUE(rig.controller.lastRun().has_value());
        const RunRecipe& recipe = *rig.controller.lastRun();

        const std::vector<std::string> words = shellWords(repeatCommand(recipe));
        const std::vector<std::string_view> arguments(words.begin(), words.end());
        const auto parsed = parseCommandLine(arguments);
        ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed))
            << std::get<CommandLineError>(parsed).message;
        const auto& line = std::get<CommandLine>(parsed);
        std::ostringstream lines;
        std::ostringstream messages;
        BatchState state;
        // Parsing alone would not show that the values are usable, so the request is also run; the
        // messages explain a failure.
        EXPECT_EQ(runBatch({line.request, 1, 1, {}}, rig.formats, lines, messages, state),
                  kBatchSucceeded)
            << messages.str();
        // Only the file name must match letter for letter. A number may be written in another
        // form, as -1e-5 is as a plain decimal, so the successful batch vouches for those rows.
        EXPECT_EQ(line.request.fieldTexts[entryIndex(Control::OutFileText)],
                  recipe.fieldTexts[entryIndex(Control::OutFileText)]);
    }
}

}  // namespace
}  // namespace corvane
