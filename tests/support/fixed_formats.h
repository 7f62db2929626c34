#pragma once

#include <atomic>
#include <string>
#include <utility>

#include "output/system_formats.h"

namespace corvane {

// The date and the separator pinned. A comma by default, so that a label
// or report that ignores the system's settings shows. Counts its clock
// reads, for the rule that the report reads the clock once the file is open;
// safely from the threads of a batch.
class FixedFormats final : public SystemFormats {
public:
    FixedFormats() = default;
    FixedFormats(std::string now, char point) : dateTime(std::move(now)), separator(point) {}

    std::string dateTimeNow() const override {
        ++clockReads;
        return dateTime;
    }
    char decimalSeparator() const override { return separator; }

    std::string dateTime = "24.12.2026 09:05:07";
    char separator = ',';
    mutable std::atomic<int> clockReads{0};
};

}  // namespace corvane
