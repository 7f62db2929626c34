/*
 * Reads the texts of the entry fields into a SwarmParams. parseFields walks kEntryFields, and the
 * type of each row's member selects the convertInto overload that reads its text. Numbers are
 * trimmed and checked against a grammar of their own before from_chars converts them, because
 * from_chars accepts a valid beginning and ignores the rest. Apart from what the type can hold, no
 * bounds are checked here, so a converted value may still break its field's requirement.
 */
#include "control/field_parsing.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>
#include <system_error>
#include <variant>

#include "control/entry_fields.h"
#include "control/field_messages.h"

namespace corvane {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Strips spaces and tabs only. Once a first non-blank is found a last one must exist, so the
// subtraction cannot meet npos.
std::string_view trimBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Moves pos past the digits it returns. The result may be empty, and callers rely on that to
// notice missing digits.
std::string_view digitRun(std::string_view text, std::size_t& pos) {
    const std::size_t start = pos;
    while (pos < text.size() && isDigit(text[pos])) {
        ++pos;
    }
    return text.substr(start, pos - start);
}

// Skips one sign at most, so in "+-5" the minus remains and the digit run after it is empty, which
// refuses the text.
bool skipSign(std::string_view text, std::size_t& pos) {
    const bool signed_ = pos < text.size() && (text[pos] == '+' || text[pos] == '-');
    pos += signed_ ? 1 : 0;
    return signed_;
}

// from_chars takes a minus but not a plus, which only pasting can bring.
std::string_view withoutPlus(std::string_view number) {
    return !number.empty() && number.front() == '+' ? number.substr(1) : number;
}

std::optional<std::int16_t> toInt16(std::string_view text) {
    text = trimBlanks(text);
    std::size_t pos = 0;
    skipSign(text, pos);
    // This settles that the whole text is a number, so "12x" and "1.5" are refused here and the
    // end that from_chars returns needs no check.
    if (digitRun(text, pos).empty() || pos != text.size()) {
        return std::nullopt;
    }
    const std::string_view number = withoutPlus(text);
    int value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // 40000 fits an int but exceeds 32767, so the bounds refuse it; a number too long for an int
    // is refused through ec.
    if (ec != std::errc{} || value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(value);
}

// The order tells overflow from underflow: "250" has order 2 and "0.004" has order -3.
struct RealText {
    std::string_view number;  // what from_chars reads
    std::int64_t order = 0;   // decimal exponent of the leading non-zero digit
};

// The digits that shift the order are no more than the text's characters,
// far fewer than this, so an exponent held at it keeps the order's sign
// whatever the digits before or after the point.
constexpr std::int64_t kExponentCap = std::int64_t{1} << 60;

std::int64_t exponentValue(std::string_view digits) {
    std::int64_t exponent = 0;
    for (const char c : digits) {
        // The test comes before the multiplication, so the sum cannot overflow; once at the cap,
        // the exponent stays there for the remaining digits.
        exponent = exponent > (kExponentCap - 9) / 10 ? kExponentCap : exponent * 10 + (c - '0');
    }
    return exponent;
}

// [sign] digits [. digits] [e [sign] digits], at least one mantissa digit.
std::optional<RealText> scanReal(std::string_view text) {
    std::size_t pos = 0;
    skipSign(text, pos);
    const std::string_view whole = digitRun(text, pos);
    std::string_view fraction;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        fraction = digitRun(text, pos);
    }
    if (whole.empty() && fraction.empty()) {
        return std::nullopt;
    }
    std::int64_t exponent = 0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        // The sign is looked at before skipSign, which reports that there was one but not which.
        const bool negative = pos < text.size() && text[pos] == '-';
        skipSign(text, pos);
        const std::string_view digits = digitRun(text, pos);
        // An exponent mark needs digits, so "1e" and "1e+" are refused rather than read as 1.
        if (digits.empty()) {
            return std::nullopt;
        }
        exponent = negative ? -exponentValue(digits) : exponentValue(digits);
    }
    if (pos != text.size()) {
        return std::nullopt;
    }
    const auto lead = whole.find_first_not_of('0');
    // With no non-zero digit the search gives npos, which the minimum turns into the length of the
    // fraction.
    const auto zerosAfterPoint = std::min(fraction.find_first_not_of('0'), fraction.size());
    // For "12.5e3" the whole part leads, giving 3 + 2 - 1 = 4; for "0.05e1" the fraction does,
    // giving 1 - 1 - 1 = -1.
    const std::int64_t order = lead != std::string_view::npos
                                   ? exponent + static_cast<std::int64_t>(whole.size() - lead) - 1
                                   : exponent - static_cast<std::int64_t>(zerosAfterPoint) - 1;
    return RealText{withoutPlus(text), order};
}

template <typename Real>
std::optional<Real> toReal(std::string_view text) {
    const std::optional<RealText> real = scanReal(trimBlanks(text));
    if (!real) {
        return std::nullopt;
    }
    const char* first = real->number.data();
    const char* last = first + real->number.size();
    Real value{};
    const auto [end, ec] = std::from_chars(first, last, value);
    // from_chars reports the same error for too large and too small and leaves value unset. The
    // order decides: 1e-400 becomes zero, while 1e400 falls through to the refusal below.
    if (ec == std::errc::result_out_of_range && real->order < 0) {
        // Too small to hold rounds to zero, as any typed value is rounded.
        return real->number.front() == '-' ? -Real{0} : Real{0};
    }
    if (ec != std::errc{} || end != last) {
        return std::nullopt;
    }
    return value;
}

// Leaves out untouched when there is no value.
template <typename T>
bool assign(T& out, std::optional<T> value) {
    if (value) {
        out = *value;
    }
    return value.has_value();
}

bool convertInto(std::int16_t& out, std::string_view text) { return assign(out, toInt16(text)); }
bool convertInto(float& out, std::string_view text) { return assign(out, toReal<float>(text)); }
bool convertInto(double& out, std::string_view text) { return assign(out, toReal<double>(text)); }
// No file has an empty name: a run would only fail at its end.
bool convertInto(std::string& out, std::string_view text) {
    // The name is kept as typed, without the trimming that numbers get.
    out = text;
    return !text.empty();
}

}  // namespace

ParsedFields parseFields(const ControlPanel& panel, const SwarmParams& current) {
    // Works on a copy, so current keeps its values when a field is refused. The first field that
    // fails in table order ends the loop, and the result then carries its error and no parameters.
    SwarmParams params = current;
    for (const EntryField& field : kEntryFields) {
        const std::string text = panel.fieldText(field.id);
        const bool converted = std::visit(
            [&](auto member) { return convertInto(params.*member, text); }, field.member);
        if (!converted) {
            return {std::nullopt, FieldError{field.id, conversionRefusal(field, text)}};
        }
    }
    return {params, std::nullopt};
}

}  // namespace corvane
