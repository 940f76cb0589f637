#include "host/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string formatNumber(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    char text[40];
    // Whole numbers read best written out, as long as every digit is exact.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value) {
            break;
        }
    }
    return text;
}
