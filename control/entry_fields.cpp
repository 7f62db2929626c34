#include "control/entry_fields.h"

namespace corvane {

namespace {

constexpr std::int16_t kFirstPrintable = 32;

bool isDigit(std::int16_t code) { return code >= '0' && code <= '9'; }

// Every id names its own row, and every parameter is filled by one field.
constexpr bool rowsFindThemselves() {
    return std::ranges::all_of(kEntryFields, [](const EntryField& field) {
        return &entryField(field.id) == &field && &entryField(field.member) == &field;
    });
}
static_assert(rowsFindThemselves(), "one row per field and per parameter");

}  // namespace

bool passes(KeyFilter filter, std::int16_t code) {
    if (code < kFirstPrintable) {
        return true;
    }
    switch (filter) {
        case KeyFilter::digits:
            return isDigit(code);
        case KeyFilter::decimal:
            return code == '.' || isDigit(code);
        case KeyFilter::none:
            return true;
    }
    return true;
}

}  // namespace corvane
