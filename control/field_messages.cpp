/*
 * Builds the sentences that tell a user what a field needs and what it held instead.
 * requirementText words the rule from the field's own row, and needs puts the label in front of
 * it. conversionRefusal adds the text that could not be read, while rangeMessage adds a value that
 * was read but lies outside its bounds. The two excerpt functions count characters rather than
 * bytes and share one limit; only escapedExcerpt rewrites what a terminal might act on.
 */
#include "control/field_messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "control/entry_fields.h"
#include "control/utf8_text.h"
#include "output/number_format.h"

namespace corvane {

namespace {

std::string needs(const EntryField& field) {
    return std::string(field.label).append(" needs ").append(requirementText(field));
}

// The unnamed character gives both overloads the same call shape, so the generic lambda in
// rangeMessage can pass whichever type the violation holds.
std::string wordsFor(int value, char) { return std::to_string(value); }

template <typename Real>
std::string wordsFor(Real value, char decimalSeparator) {
    if (std::isnan(value)) {
        return "not a number";
    }
    if (std::isinf(value)) {
        return value > 0 ? "infinity" : "minus infinity";
    }
    if constexpr (sizeof(Real) == sizeof(float)) {
        // Seven digits could round a value onto the limit beside it.
        return formatGeneralExact(value, decimalSeparator);
    } else {
        return formatGeneral(value, decimalSeparator);
    }
}

std::string hexEscape(const char* format, unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The escape for one character or stray byte, or nothing where it shows as
// itself.
std::optional<std::string> escapeOf(std::string_view character) {
    constexpr std::string_view kNamed = "abtnvfr";  // for 7 to 13
    const auto first = static_cast<unsigned char>(character.front());
    if (character.size() == 1 && (first < 0x20U || first == 0x7FU || first >= 0x80U)) {
        // The code less 7 indexes the letters: a tab is 9, so kNamed[2] gives t.
        if (first >= 7U && first <= 13U) {
            return std::string("\\").append(1, kNamed[first - 7U]);
        }
        return first == 0x1BU ? std::string("\\e") : hexEscape("\\x%02X", first);
    }
    const auto second = static_cast<unsigned char>(character.back());
    if (character.size() == 2 && first == 0xC2U && second < 0xA0U) {
        return hexEscape("\\u%04X", second);  // C1 controls, which some terminals obey
    }
    return std::nullopt;
}

}  // namespace

std::string requirementText(const EntryField& field) {
    const Requirement& requirement = field.requirement;
    switch (requirement.kind) {
        case RequirementKind::wholeNumber:
            return "a whole number from " + std::to_string(requirement.range.low) + " to " +
                   std::to_string(requirement.range.high);
        case RequirementKind::finiteNumber:
            return "a finite number";
        case RequirementKind::limitedPositive:
            return "a number greater than 0 and no larger than " + formatGeneral(kLargestLimit);
        case RequirementKind::neighbourhood:
            // The label is looked up through the parameter, so this sentence follows any change to
            // the caption in the table.
            return "0 for the whole swarm, or a neighbourhood size no larger than " +
                   std::string(entryField(&SwarmParams::popSize).label) +
                   " (an odd size counts as the even number below it)";
        case RequirementKind::fileName:
            return "the name of a file";
    }
    return {};
}

std::string conversionRefusal(const EntryField& field, std::string_view text) {
    return needs(field).append("; \"").append(quotedExcerpt(text)).append("\" is not one.");
}

std::string quotedExcerpt(std::string_view text) {
    // A character is a byte other than a UTF-8 continuation byte with the
    // continuation bytes after it, three at most, so the cut never splits
    // one and bytes that are not UTF-8 are cut all the same.
    constexpr int kMostContinuations = 3;
    std::size_t characters = 0;
    int continuations = kMostContinuations;  // none to continue before the first
    for (std::size_t at = 0; at < text.size(); ++at) {
        // For the bytes E2 82 AC the count goes 0, 1, 2, which makes one character. A fourth
        // continuation byte in a row starts a new character, so a long run of them still reaches
        // the limit.
        const bool continues = (static_cast<unsigned char>(text[at]) & 0xC0U) == 0x80U &&
                               continuations < kMostContinuations;
        continuations = continues ? continuations + 1 : 0;
        // The test fires at the start of character 61, so a text of exactly 60 comes back whole
        // and without the mark.
        if (!continues && characters++ == kQuotedCharacters) {
            return std::string(text.substr(0, at)).append("\u2026");
        }
    }
    return std::string(text);
}

std::string escapedExcerpt(std::string_view text) {
    std::string escaped;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++characters) {
        if (characters == kQuotedCharacters) {
            return escaped.append("\u2026");
        }
        // A length of 0 is raised to 1, so a byte that begins no valid sequence is quoted alone
        // and the loop still advances.
        const std::size_t length = std::max<std::size_t>(utf8SequenceLength(text, at), 1);
        const std::string_view character = text.substr(at, length);
        // The limit counts characters of the source: a stray byte 9B counts once though its escape
        // takes four places.
        escaped += escapeOf(character).value_or(std::string(character));
        at += length;
    }
    return escaped;
}

std::string rangeMessage(const RangeViolation& violation, char decimalSeparator) {
    const std::string value =
        std::visit([decimalSeparator](auto number) { return wordsFor(number, decimalSeparator); },
                   violation.value);
    return needs(entryField(violation.param)).append("; it is ").append(value).append(".");
}

}  // namespace corvane
