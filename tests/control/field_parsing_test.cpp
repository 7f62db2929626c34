/*
 * Checks how parseFields turns the texts in a panel's fields into a SwarmParams, or into an error
 * naming a field with a message for the user. Each test loads a RecordingPanel whose remaining
 * fields still hold parseable texts, overwrites the one or two under test, and looks at the
 * ParsedFields that comes back. Numeric results are read through storedValue, so one table can mix
 * fields of different types. Panels are built anew for each case, so no text carries over to the
 * next.
 */
#include "control/field_parsing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/benchmarks.h"
#include "engine/param_ranges.h"
#include "engine/swarm_state.h"
#include "tests/support/recording_panel.h"
#include "tests/support/stored_value.h"
#include "tests/support/swarm_params.h"

namespace corvane {
namespace {

using fakes::controlName;
using fakes::RecordingPanel;

TEST(FieldParsing, ConvertsTheDefaultTextsAndKeepsTheFunction) {
    RecordingPanel panel("psoutfil.txt");
    SwarmParams current;
    // The function code has no text among the fields; parseFields takes it from current. 3 is
    // Griewank, which the expected value below must match.
    current.funType = 3;

    const ParsedFields parsed = parseFields(panel, current);

    // Fatal, because params is dereferenced below. The streamed message is evaluated only on
    // failure, when error is expected to be set.
    ASSERT_TRUE(parsed.params.has_value()) << parsed.error->message;
    EXPECT_FALSE(parsed.error.has_value());
    // The tests' own defaults are the window's.
    EXPECT_EQ(*parsed.params, windowDefaults(FunctionCode::griewank));
}

TEST(FieldParsing, AcceptsBlanksSignsPointsAndExponents) {
    struct Case {
        Control field;
        std::string text;
        double expected;
    };
    // -32768 and 32767 are the ends of the signed 16-bit range, so both must still be accepted.
    // The inertia row expects 0.9F, not 0.9: the comparison is exact, and the float nearest 0.9
    // widens to a slightly different double.
    const std::vector<Case> cases{
        {Control::PopSizeText, " 40 ", 40},
        {Control::PopSizeText, "\t40", 40},
        {Control::PopSizeText, "+7", 7},
        {Control::PopSizeText, "007", 7},
        {Control::GloLocText, "-1", -1},
        {Control::GloLocText, "-32768", -32768},
        {Control::MaxIterText, "32767", 32767},
        {Control::DimensionText, "-0", 0},
        {Control::MinErrorText, "-1e-3", -0.001},
        {Control::MinErrorText, "1E+2", 100},
        {Control::MinErrorText, " 0.00001 ", 0.00001},
        {Control::MaxVText, ".5", 0.5},
        {Control::MaxVText, "5.", 5},
        {Control::MaxVText, "2.5e1", 25},
        {Control::InertiaWText, "+0.9", 0.9F},
        {Control::MaxPText, "3.4028234e38", std::numeric_limits<float>::max()},
        // Too small for the type: rounded to zero like any typed value.
        {Control::MaxPText, "1e-50", 0},
        {Control::MinErrorText, "1e-400", 0},
    };
    for (const Case& c : cases) {
        RecordingPanel panel("psoutfil.txt");
        panel.fields[c.field] = c.text;
        const ParsedFields parsed = parseFields(panel, SwarmParams{});
        ASSERT_TRUE(parsed.params.has_value())
            << controlName(c.field) << " \"" << c.text << "\": " << parsed.error->message;
        EXPECT_EQ(storedValue(*parsed.params, c.field), c.expected)
            << controlName(c.field) << " \"" << c.text << "\"";
    }
}

TEST(FieldParsing, KeepsTheSignOfAValueTooSmallToHold) {
    RecordingPanel panel("psoutfil.txt");
    // A double can hold -1e-60 but a float, whose smallest magnitude is about 1.4e-45, cannot, so
    // the value becomes zero on the way to the single.
    panel.fields[Control::InertiaWText] = "-1e-60";
    const ParsedFields parsed = parseFields(panel, SwarmParams{});
    ASSERT_TRUE(parsed.params.has_value());
    // Negative zero equals 0.0F, so this line passes for either sign; signbit below tells them
    // apart.
    EXPECT_EQ(parsed.params->inertiaW, 0.0F);
    EXPECT_TRUE(std::signbit(parsed.params->inertiaW));
}

// What Set Para. made of a real field's text: the value with its sign, or
// nothing when it refused it.
std::optional<double> readBack(Control field, const std::string& text) {
    RecordingPanel panel("psoutfil.txt");
    panel.fields[field] = text;
    const ParsedFields parsed = parseFields(panel, SwarmParams{});
    if (!parsed.params) {
        // The other fields hold good texts, so a refusal must name this one. EXPECT is used
        // because a fatal assertion cannot stand in a function that returns a value.
        EXPECT_EQ(parsed.error->field, field);
        return std::nullopt;
    }
    return storedValue(*parsed.params, field);
}

// A paste can bring a million digits; what counts is the value they write,
// not how many zeros sit before the first digit that matters.
TEST(FieldParsing, JudgesLongFormsByTheirValue) {
    // The exponents below are chosen against this count. In the first case the 1 is digit
    // 1,500,001 after the point, so e1600000 brings it to 1e99999; in the third, 1 followed by the
    // zeros is 1e1500000, and e-1600000 leaves 1e-100000.
    const std::string zeros(1'500'000, '0');
    struct Case {
        const char* name;
        Control field;
        std::string longForm;
        std::string shortForm;
    };
    const std::vector<Case> cases{
        {"1e99999 after many zeros, a double", Control::MinErrorText, "0." + zeros + "1e1600000",
         "1e99999"},
        {"1e99999 after many zeros, a single", Control::InertiaWText, "0." + zeros + "1e1600000",
         "1e99999"},
        {"1e-100000 as many digits before the point", Control::MinErrorText,
         "1" + zeros + "e-1600000", "1e-100000"},
        {"the same, negative, a single", Control::MaxPText, "-1" + zeros + "e-1600000",
         "-1e-100000"},
        {"just beyond the single's range", Control::MaxVText, "0." + zeros + "34028236e1500039",
         "3.4028236e38"},
        {"just below the double's smallest", Control::MinErrorText, "2" + zeros + "e-1500325",
         "2e-325"},
        {"an ordinary value", Control::InertiaWText, "0." + zeros + "9e1500000", "0.9"},
        {"an ordinary value from the other side", Control::MinErrorText, "1" + zeros + "e-1500005",
         "0.00001"},
        {"an exponent of many digits", Control::MinErrorText, "0.001e" + zeros + "999999",
         "1e999996"},
        {"an exponent past 64 bits", Control::MinErrorText, "1" + zeros + "e-99999999999999999999",
         "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<double> fromShort = readBack(c.field, c.shortForm);
        const std::optional<double> fromLong = readBack(c.field, c.longForm);
        // The short form serves as the reference: the table doesn't say whether a value is taken
        // or refused, only that both spellings meet the same fate.
        EXPECT_EQ(fromLong.has_value(), fromShort.has_value())
            << "the long form " << (fromLong ? "taken" : "refused") << ", the short one "
            << (fromShort ? "taken" : "refused");
        if (fromLong && fromShort) {
            EXPECT_EQ(*fromLong, *fromShort);
            // Needed for values that round to zero, such as -1e-100000, where equality alone would
            // accept a lost minus sign.
            EXPECT_EQ(std::signbit(*fromLong), std::signbit(*fromShort));
        }
    }
}

TEST(FieldParsing, TakesTheFileNameAsTyped) {
    // Blanks, a newline and a control character must come through unchanged; a lone blank counts
    // as a name, unlike the empty text.
    for (const std::string text : {" my results .txt ", " ", "1.2.3", "a\nb\x1B"}) {
        RecordingPanel panel(text);
        const ParsedFields parsed = parseFields(panel, SwarmParams{});
        ASSERT_TRUE(parsed.params.has_value()) << '"' << text << '"';
        EXPECT_EQ(parsed.params->outFile, text);
    }
}

// No file has an empty name; the run would fail only at its end.
TEST(FieldParsing, RefusesAnEmptyFileName) {
    RecordingPanel panel("");
    const ParsedFields parsed = parseFields(panel, SwarmParams{});
    EXPECT_FALSE(parsed.params.has_value());
    ASSERT_TRUE(parsed.error.has_value());
    EXPECT_EQ(parsed.error->field, Control::OutFileText);
    EXPECT_EQ(parsed.error->message, "Output File needs the name of a file; \"\" is not one.");
}

TEST(FieldParsing, ReportsTheFirstFailureInReadingOrder) {
    // Reading order, not layout order: the layout puts MinErrorText before
    // InertiaWText and MaxPText before MaxIterText.
    struct Case {
        Control first;
        Control second;
    };
    const std::vector<Case> cases{
        {Control::PopSizeText, Control::DimensionText},
        {Control::InertiaWText, Control::MinErrorText},
        {Control::MaxIterText, Control::MaxPText},
        {Control::MinErrorText, Control::GloLocText},
    };
    for (const Case& c : cases) {
        RecordingPanel panel("psoutfil.txt");
        // Both fields are bad, so the reported one shows which was read first. In the second and
        // third pairs, following the layout would report the other field.
        panel.fields[c.first] = "x";
        panel.fields[c.second] = "y";
        const ParsedFields parsed = parseFields(panel, SwarmParams{});
        EXPECT_FALSE(parsed.params.has_value());
        ASSERT_TRUE(parsed.error.has_value());
        EXPECT_EQ(parsed.error->field, c.first)
            << "got " << controlName(parsed.error->field) << ": " << parsed.error->message;
    }
}

}  // namespace
}  // namespace corvane
