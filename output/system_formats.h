#pragma once

#include <string>

namespace corvane {

// The system settings that the labels and the report are written in.
// A seam so tests can pin the date and the decimal separator.
class SystemFormats {
public:
    virtual ~SystemFormats() = default;
    // The current date and time: the short date, a blank, the time.
    virtual std::string dateTimeNow() const = 0;
    virtual char decimalSeparator() const = 0;
};

// Reads the C library's locale as set from the environment.
class LocaleFormats final : public SystemFormats {
public:
    std::string dateTimeNow() const override;
    char decimalSeparator() const override;
};

}  // namespace corvane
