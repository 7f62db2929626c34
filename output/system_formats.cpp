#include "output/system_formats.h"

#include <clocale>
#include <cstring>
#include <ctime>

namespace corvane {

std::string LocaleFormats::dateTimeNow() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return {};
    }
    char buffer[128];
    const std::size_t length = std::strftime(buffer, sizeof buffer, "%x %X", &local);
    return {buffer, length};
}

char LocaleFormats::decimalSeparator() const {
    const char* point = std::localeconv()->decimal_point;
    // A separator of several bytes (a multibyte character) does not fit a
    // char; splitting it would write broken text.
    if (point == nullptr || std::strlen(point) != 1) {
        return '.';
    }
    return point[0];
}

}  // namespace corvane
