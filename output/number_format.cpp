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

}  // namespace

std::string formatGeneral(double value, char decimalSeparator) {
    return format(value, 15, decimalSeparator);
}

std::string formatGeneral(float value, char decimalSeparator) {
    return format(value, 7, decimalSeparator);
}

}  // namespace corvane
