#pragma once

#include <string>

namespace corvane {

// The general number format of the labels and the results file: 15
// significant digits for a double, 7 for a single, %G's rules for when to
// switch to exponent notation (capital E, sign, at least two digits),
// trailing zeros dropped, and the given decimal separator.
std::string formatGeneral(double value, char decimalSeparator = '.');
std::string formatGeneral(float value, char decimalSeparator = '.');

}  // namespace corvane
