/*
 * Prints a double with the fewest significant digits, 17 at most, that read back as the same
 * value.
 */
#include "tools/common/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string formatNumber(double value) {
    // NaN never equals itself, so the loop's test couldn't accept it.
    if (std::isnan(value)) {
        return "nan";
    }
    char text[40];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value) {
            break;
        }
    }
    return text;
}
