/*
 * Renders doubles and singles as general-format text through one shared template, which writes
 * into a stack buffer and then patches the exponent letter and the decimal separator. The exact
 * variant for singles first finds a digit count by parsing trial output back, then formats with
 * that count.
 */
#include "output/number_format.h"

#include <charconv>
#include <cmath>

namespace corvane {

namespace {

// to_chars with a precision follows %g in the C locale, whatever the
// process locale is; only the case of the E and the separator differ.
template <typename T>
std::string format(T value, int precision, char decimalSeparator) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    std::string text(buffer, result.ptr);
    if (!std::isfinite(value)) {
        return text;
    }
    for (char& c : text) {
        if (c == 'e') {
            c = 'E';
        } else if (c == '.') {
            c = decimalSeparator;
        }
    }
    return text;
}

bool readsBack(float value, int precision) {
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    float back = 0.0F;
    std::from_chars(buffer, written.ptr, back);
    return back == value;
}

constexpr int kSingleDigits = 7;
constexpr int kSingleRoundTripDigits = 9;

}  // namespace

std::string formatGeneral(double value, char decimalSeparator) {
    return format(value, 15, decimalSeparator);
}

std::string formatGeneral(float value, char decimalSeparator) {
    return format(value, kSingleDigits, decimalSeparator);
}

std::string formatGeneralExact(float value, char decimalSeparator) {
    int precision = kSingleDigits;
    // The single just above 1 prints as "1" with seven digits, which reads back as a different
    // value, and as "1.0000001" with eight, which matches. NaN equals nothing, so it runs on to
    // nine digits.
    while (precision < kSingleRoundTripDigits && !readsBack(value, precision)) {
        ++precision;
    }
    return format(value, precision, decimalSeparator);
}

}  // namespace corvane
