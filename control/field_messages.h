#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/param_ranges.h"

namespace corvane {

struct EntryField;

// What the field's value must be, completing "<label> needs ...", e.g. "a
// whole number from 1 to 32766".
std::string requirementText(const EntryField& field);

// "<label> needs <requirement>; "<text>" is not one.", the text cut after
// kQuotedCharacters characters and the cut marked with "…".
std::string conversionRefusal(const EntryField& field, std::string_view text);

// The most characters of a field a message quotes: a paste of a million
// would take the message box seconds to lay out, and no one reads it.
inline constexpr std::size_t kQuotedCharacters = 60;

// The text as a message quotes it: whole up to kQuotedCharacters UTF-8
// characters, otherwise that many and "…".
std::string quotedExcerpt(std::string_view text);

// The text as a message for a terminal quotes it: cut as quotedExcerpt
// cuts it, and with control characters and bytes that are not UTF-8
// written as escapes (\t, \e, \x9B, \u0085), so that nothing quoted acts on
// the terminal.
std::string escapedExcerpt(std::string_view text);

// "<label> needs <requirement>; it is <value>.", the value written as the
// window writes numbers, with the system's decimal separator.
std::string rangeMessage(const RangeViolation& violation, char decimalSeparator);

}  // namespace corvane
