#pragma once

#include <charconv>
#include <string>
#include <type_traits>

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

// The fewest digits that read back as the very same value, with a point
// whatever the locale: how every table meant for other programs (the
// history's CSV, the batch's history and summary, the IOH data) writes a
// number, so awk, pandas and R read the bits that were computed.
template <typename Number>
requires std::is_arithmetic_v<Number>
void appendRoundTrip(std::string& text, Number value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

}  // namespace corvane
