#pragma once

// What Set Para. must answer, written from the rules the window promises
// rather than from the functions that carry them out: the ranges as a
// table, the memory a swarm takes, how a size reads and the messages word
// for word. A fault in the program's own arithmetic or wording then shows
// as a difference instead of being predicted.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/control_panel.h"
#include "engine/swarm_state.h"
#include "tests/support/field_needs.h"
#include "tests/support/stored_value.h"

namespace corvane::oracle {

// The dimension Run allocates: Shaffer F6 (code 6) is two-dimensional
// whatever was typed.
inline int allocatedDimension(const SwarmParams& p) { return p.funType == 6 ? 2 : p.dimension; }

// The value a range is judged on.
enum class Judged {
    value,
    allocatedDimension,
    evenPart,  // 2 * floor(value / 2): an odd neighbourhood size counts as the even one below
};

constexpr double kNoBound = std::numeric_limits<double>::infinity();
constexpr double kPopSize = std::numeric_limits<double>::quiet_NaN();  // as high: Popu. Size

// What each field needs, in words, is the tests' table of fieldNeeds().
struct Range {
    Control field;
    Judged judged;
    double low;  // allowed from here (or only above it, when open)
    bool lowOpen;
    double high;  // allowed up to here, inclusive; never an infinity
};

// The largest velocity and position limit, the float nearest 1E+30.
constexpr double kLargestLimit = static_cast<double>(1e30F);
constexpr double kLargestFinite = std::numeric_limits<double>::max();

// In Set Para.'s reading order; the first that fails is the one refused.
constexpr Range kRanges[]{
    {Control::PopSizeText, Judged::value, 1, false, 32766},
    {Control::DimensionText, Judged::allocatedDimension, 2, false, 32766},
    {Control::InertiaWText, Judged::value, -kNoBound, true, kLargestFinite},
    {Control::MaxVText, Judged::value, 0, true, kLargestLimit},
    {Control::MaxIterText, Judged::value, 1, false, 32767},
    {Control::MaxPText, Judged::value, 0, true, kLargestLimit},
    {Control::MinErrorText, Judged::value, -kNoBound, true, kLargestFinite},
    {Control::GloLocText, Judged::evenPart, 0, false, kPopSize},
};

inline bool holds(const Range& r, const SwarmParams& p) {
    double v = storedValue(p, r.field);
    if (r.judged == Judged::allocatedDimension) {
        v = allocatedDimension(p);
    } else if (r.judged == Judged::evenPart) {
        v = 2 * std::floor(v / 2);
    }
    const double high = std::isnan(r.high) ? p.popSize : r.high;
    const bool aboveLow = r.lowOpen ? v > r.low : v >= r.low;
    return aboveLow && v <= high;
}

inline std::optional<Control> firstOutOfRange(const SwarmParams& p) {
    for (const Range& r : kRanges) {
        if (!holds(r, p)) {
            return r.field;
        }
    }
    return std::nullopt;
}

// A value as a range message writes it: a whole number plainly; a real one
// in the window's general number format (%G's digits and its switch to a
// capital E, the system's separator), a single with as many digits from 7
// up as read back as the very value, so it never rounds onto a limit; what
// is not finite in words.
inline std::string realText(double value, int digits, char separator) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*G", digits, value);
    std::string out(text);
    for (char& c : out) {
        c = c == '.' ? separator : c;
    }
    return out;
}

inline std::string shownValue(const SwarmParams& p, Control field, char separator) {
    const double value = storedValue(p, field);
    if (std::isnan(value)) {
        return "not a number";
    }
    if (std::isinf(value)) {
        return value > 0 ? "infinity" : "minus infinity";
    }
    switch (field) {
        case Control::InertiaWText:
        case Control::MaxVText:
        case Control::MaxPText: {
            int digits = 7;
            while (digits < 9 && std::strtof(realText(value, digits, '.').c_str(), nullptr) !=
                                     static_cast<float>(value)) {
                ++digits;
            }
            return realText(value, digits, separator);
        }
        case Control::MinErrorText:
            return realText(value, 15, separator);
        case Control::DimensionText:
            return std::to_string(allocatedDimension(p));
        default:
            return std::to_string(static_cast<int>(value));
    }
}

inline std::string rangeMessage(const SwarmParams& p, Control field, char separator) {
    return fieldNeeds().at(field) + "; it is " + shownValue(p, field, separator) + ".";
}

// A field's text as a refusal quotes it: its first 60 characters, and "…"
// when more follow. A character is a byte with the continuation bytes
// (10xxxxxx) after it, three at most; one beyond those stands alone.
inline std::string quotedField(std::string_view text) {
    std::vector<std::size_t> starts;
    std::size_t continuations = 3;
    for (std::size_t i = 0; i < text.size() && starts.size() <= 60; ++i) {
        const bool continues = (static_cast<unsigned char>(text[i]) >> 6) == 2 && continuations < 3;
        continuations = continues ? continuations + 1 : 0;
        if (!continues) {
            starts.push_back(i);
        }
    }
    if (starts.size() <= 60) {
        return std::string(text);
    }
    return std::string(text.substr(0, starts[60])) + "\xE2\x80\xA6";
}

inline std::string conversionMessage(Control field, std::string_view text) {
    return fieldNeeds().at(field) + "; \"" + quotedField(text) + "\" is not one.";
}

// Bytes of a swarm's arrays: pos, vel and pBest hold P x D singles of 4
// bytes, fitness and pBestVal P doubles of 8, nbrRing 2P + 1 16-bit indexes.
inline std::uint64_t swarmBytes(std::uint64_t popSize, std::uint64_t dimension) {
    return 3 * popSize * dimension * 4 + 2 * popSize * 8 + (2 * popSize + 1) * 2;
}

// Whether text shows `bytes` as a user reads a size: below 1000 the exact
// count and " bytes"; otherwise one decimal in the smallest of kB, MB and
// GB (powers of ten) whose figure rounded to a tenth stays below 1000.0, GB
// for anything larger, the figure the nearest tenth (either one at an exact
// half).
inline bool showsSize(std::string_view text, std::uint64_t bytes) {
    if (bytes < 1000) {
        return text == std::to_string(bytes) + " bytes";
    }
    struct Unit {
        std::uint64_t size;
        std::string_view name;
    };
    constexpr Unit kUnits[]{{1'000, " kB"}, {1'000'000, " MB"}, {1'000'000'000, " GB"}};
    // 10 * bytes / size rounds below 10000 tenths: 20 * bytes < 19999 * size; at equality
    // a half, which may round either way.
    const Unit* unit = &kUnits[2];
    const Unit* orNext = unit;
    for (const Unit& u : kUnits) {
        if (20 * bytes <= 19999 * u.size) {
            unit = &u;
            orNext = 20 * bytes == 19999 * u.size && &u != &kUnits[2] ? &u + 1 : &u;
            break;
        }
    }
    const std::size_t space = text.find(' ');
    const std::size_t point = text.find('.');
    if (space == std::string_view::npos || point == std::string_view::npos || point + 2 != space ||
        point == 0) {
        return false;
    }
    const std::string_view name = text.substr(space);
    const Unit* shown = name == unit->name ? unit : (name == orNext->name ? orNext : nullptr);
    if (shown == nullptr) {
        return false;
    }
    std::uint64_t tenths = 0;
    for (std::size_t i = 0; i < space; ++i) {
        if (i == point) {
            continue;
        }
        if (text[i] < '0' || text[i] > '9' || (i == 0 && text[i] == '0' && point > 1)) {
            return false;
        }
        tenths = tenths * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    // Within half a tenth: |tenths * size - 10 * bytes| <= size / 2.
    const std::uint64_t shownBytes = tenths * shown->size;
    const std::uint64_t exact = 10 * bytes;
    const std::uint64_t off = shownBytes > exact ? shownBytes - exact : exact - shownBytes;
    return 2 * off <= shown->size;
}

// "The swarm of P particles in D dimensions needs <size> of memory, more
// than half of the <size> the system has available; make Popu. Size or
// Dimension smaller.", each size showing what it stands for.
inline bool isMemoryRefusal(std::string_view message, const SwarmParams& p,
                            std::uint64_t available) {
    const std::string head = "The swarm of " + std::to_string(p.popSize) + " particles in " +
                             std::to_string(allocatedDimension(p)) + " dimensions needs ";
    constexpr std::string_view kMiddle = " of memory, more than half of the ";
    constexpr std::string_view kTail =
        " the system has available; make Popu. Size or Dimension smaller.";
    if (message.substr(0, head.size()) != head || message.size() < head.size() + kTail.size() ||
        message.substr(message.size() - kTail.size()) != kTail) {
        return false;
    }
    const std::string_view sizes =
        message.substr(head.size(), message.size() - head.size() - kTail.size());
    const std::size_t middle = sizes.find(kMiddle);
    if (middle == std::string_view::npos) {
        return false;
    }
    return showsSize(sizes.substr(0, middle),
                     swarmBytes(static_cast<std::uint64_t>(p.popSize),
                                static_cast<std::uint64_t>(allocatedDimension(p)))) &&
           showsSize(sizes.substr(middle + kMiddle.size()), available);
}

}  // namespace corvane::oracle
