// The general number format for any double and any float. Input: 8 bytes of
// a double, 4 of a float, one choosing the separator; a short input is
// padded with zeros.
//
// A finite value's text must be C's %.15G (%.7G for a float) with the
// separator put in, and read back it must equal the value rounded to that
// many significant digits; no text may hold a lowercase e. A value that is
// not finite is written inf, -inf, nan or -nan, after its sign bit.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "output/number_format.h"
#include "tests/fuzz/fuzz_check.h"

namespace corvane {
namespace {

double readBack(std::string text, char separator) {
    for (char& c : text) {
        if (c == separator) {
            c = '.';
        }
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    FUZZ_CHECK(end == text.data() + text.size());
    if (ec == std::errc::result_out_of_range) {
        // Near the largest double, 15 digits round beyond it.
        FUZZ_CHECK(text.find("E+308") != std::string::npos);
        return text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    FUZZ_CHECK(ec == std::errc{});
    return value;
}

bool sameDouble(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

// value is the double or the float widened, which %G would see alike.
void checkText(const std::string& text, double value, int precision, char separator) {
    if (!std::isfinite(value)) {
        const std::string word = std::isnan(value) ? "nan" : "inf";
        FUZZ_CHECK(text == (std::signbit(value) ? "-" + word : word));
        return;
    }
    FUZZ_CHECK(!text.empty());
    FUZZ_CHECK(text.find('e') == std::string::npos);
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.*G", precision, value);
    std::string expected(printed);
    for (char& c : expected) {
        if (c == '.') {
            c = separator;
        }
    }
    FUZZ_CHECK(text == expected);
    FUZZ_CHECK(text.find(separator) == text.rfind(separator));
    FUZZ_CHECK(sameDouble(readBack(text, separator), readBack(printed, '.')));
}

}  // namespace
}  // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace corvane;
    unsigned char bytes[13]{};
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    double number = 0;
    float single = 0;
    std::memcpy(&number, bytes, sizeof number);
    std::memcpy(&single, bytes + 8, sizeof single);
    const char separator = (bytes[12] & 1) != 0 ? ',' : '.';

    checkText(formatGeneral(number, separator), number, 15, separator);
    checkText(formatGeneral(single, separator), static_cast<double>(single), 7, separator);
    return 0;
}
