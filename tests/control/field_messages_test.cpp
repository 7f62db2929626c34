/*
 * Pins down the wording of the two messages about a bad entry field: conversionRefusal for a text
 * that does not convert, rangeMessage for a number out of range. Both open with the field's needs,
 * which the tests take from fieldNeeds() before adding the ending they expect. What is left to
 * check is the quoted text, cut when it is long, and the written number, which follows the
 * separator passed in.
 */
#include "control/field_messages.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "control/entry_fields.h"
#include "engine/param_ranges.h"
#include "tests/support/field_needs.h"

namespace corvane {
namespace {

TEST(FieldMessages, EveryFieldSaysWhatItNeedsInItsOwnWords) {
    for (const auto& [id, needs] : fieldNeeds()) {
        const EntryField& field = entryField(id);
        EXPECT_EQ(conversionRefusal(field, "1.2.3"), needs + "; \"1.2.3\" is not one.");
    }
}

// A paste can put any amount of text in a field; the refusal quotes the
// start of it, cut at a character and marked.
TEST(FieldMessages, QuotesAtMostSixtyCharactersOfTheField) {
    const std::string ellipsis = "\xE2\x80\xA6";
    const std::string sixty(60, '7');
    const std::string euro = "\xE2\x82\xAC";  // three bytes, one character
    std::string sixtyEuros;
    for (int i = 0; i < 60; ++i) {
        sixtyEuros += euro;
    }
    struct Row {
        const char* name;
        std::string text;
        std::string quoted;
    };
    // The limit counts characters, not bytes: sixty euros are 180 bytes and stay whole, and a
    // sixty-first brings the cut. After 59 letters the two-byte character fills bytes 60 and 61,
    // and both must survive. Stray 0x80 bytes are taken four to a character, so 60 * 4 = 240 of
    // the 1000 remain. The literal is split before "b" because a hex escape would swallow it as
    // another digit.
    const std::vector<Row> rows{
        {"empty", "", ""},
        {"short", "1.2.3", "1.2.3"},
        {"exactly sixty", sixty, sixty},
        {"sixty-one", sixty + "8", sixty + ellipsis},
        {"a million", std::string(1'000'000, 'x'), std::string(60, 'x') + ellipsis},
        {"sixty characters of three bytes", sixtyEuros, sixtyEuros},
        {"the cut after a character of three bytes", sixtyEuros + euro, sixtyEuros + ellipsis},
        {"a character of two bytes across the byte sixty",
         std::string(59, 'a') + "\xC3\xA9"
                                "b",
         std::string(59, 'a') + "\xC3\xA9" + ellipsis},
        {"bytes that are not UTF-8 count in fours at most", std::string(1000, '\x80'),
         std::string(240, '\x80') + ellipsis},
    };
    const EntryField& field = entryField(Control::PopSizeText);
    for (const Row& row : rows) {
        EXPECT_EQ(conversionRefusal(field, row.text),
                  fieldNeeds().at(Control::PopSizeText) + "; \"" + row.quoted + "\" is not one.")
            << row.name;
    }
}

TEST(FieldMessages, RangeMessageWritesTheValueAsTheWindowWritesNumbers) {
    struct Row {
        Control field;
        // Built by hand from a member pointer and a value, so no range check runs here.
        RangeViolation violation;
        char separator;
        std::string shown;
    };
    const float inf = std::numeric_limits<float>::infinity();
    using P = SwarmParams;
    // The separator replaces the decimal point and nothing else: -1.5e-20 becomes -1,5E-20 with
    // its exponent unchanged. Infinities and NaN are written as words.
    const std::vector<Row> rows{
        {Control::PopSizeText, {&P::popSize, 0}, '.', "0"},
        {Control::DimensionText, {&P::dimension, 32767}, ',', "32767"},
        {Control::MaxIterText, {&P::maxIter, -1}, '.', "-1"},
        {Control::InertiaWText,
         {&P::inertiaW, std::numeric_limits<float>::quiet_NaN()},
         '.',
         "not a number"},
        {Control::MaxVText, {&P::maxV, -2.5F}, '.', "-2.5"},
        {Control::MaxVText, {&P::maxV, -2.5F}, ',', "-2,5"},
        {Control::MaxVText, {&P::maxV, inf}, '.', "infinity"},
        {Control::MaxPText, {&P::maxP, 2e30F}, '.', "2E+30"},
        // Seven digits would read 1E+30, the limit itself.
        {Control::MaxPText, {&P::maxP, 1.0000001e30F}, '.', "1.0000001E+30"},
        {Control::MaxPText, {&P::maxP, -1.5e-20F}, ',', "-1,5E-20"},
        {Control::MinErrorText,
         {&P::minError, -std::numeric_limits<double>::infinity()},
         '.',
         "minus infinity"},
        {Control::GloLocText, {&P::gloLoc, 42}, '.', "42"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(rangeMessage(row.violation, row.separator),
                  fieldNeeds().at(row.field) + "; it is " + row.shown + ".");
    }
}

}  // namespace
}  // namespace corvane
