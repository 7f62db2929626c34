#pragma once

#include <string>

namespace corvane {

// The general number format of the labels and the results file: 15
// significant digits for a double, 7 for a single, %G's rules for when to
// switch to exponent notation (capital E, sign, at least two digits),
// trailing zeros dropped, and the given decimal separator.
std::string formatGeneral(double value, char decimalSeparator = '.');
std::string formatGeneral(float value, char decimalSeparator = '.');

// The same format for a single, with as many more digits (up to nine) as it
// takes to read back as this very value: a message that sets a value beside
// a limit must not round it onto the limit.
std::string formatGeneralExact(float value, char decimalSeparator = '.');

}  // namespace corvane
