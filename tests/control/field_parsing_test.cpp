#include "control/field_parsing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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
    current.funType = 3;

    const ParsedFields parsed = parseFields(panel, current);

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
    panel.fields[Control::InertiaWText] = "-1e-60";
    const ParsedFields parsed = parseFields(panel, SwarmParams{});
    ASSERT_TRUE(parsed.params.has_value());
    EXPECT_EQ(parsed.params->inertiaW, 0.0F);
    EXPECT_TRUE(std::signbit(parsed.params->inertiaW));
}

TEST(FieldParsing, TakesTheFileNameAsTyped) {
    for (const std::string text : {" my results .txt ", "", "1.2.3"}) {
        RecordingPanel panel(text);
        const ParsedFields parsed = parseFields(panel, SwarmParams{});
        ASSERT_TRUE(parsed.params.has_value()) << '"' << text << '"';
        EXPECT_EQ(parsed.params->outFile, text);
    }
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
