#pragma once

#include <string>
#include <string_view>

#include "engine/param_ranges.h"

namespace corvane {

struct EntryField;

// What the field's value must be, completing "<label> needs ...", e.g. "a
// whole number from 1 to 32766".
std::string requirementText(const EntryField& field);

// "<label> needs <requirement>; "<text>" is not one."
std::string conversionRefusal(const EntryField& field, std::string_view text);

// "<label> needs <requirement>; it is <value>.", the value written as the
// window writes numbers, with the system's decimal separator.
std::string rangeMessage(const RangeViolation& violation, char decimalSeparator);

}  // namespace corvane
