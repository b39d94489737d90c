/*
 * Turns doubles into text in three forms: shortest exact, rounded to significant digits, and
 * scientific. Each passes the value through the same helper first, so that zero shows no minus
 * sign.
 */
#include "number_text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace zeptrend {

double without_negative_zero(double value) { return value == 0.0 ? 0.0 : value; }

std::string exact_number_text(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, without_negative_zero(value));
    return std::string(text, result.ptr);
}

std::string rounded_number_text(double value, int digits)
{
    char text[64];
    const int length =
        std::snprintf(text, sizeof text, "%.*g", digits, without_negative_zero(value));
    return std::string(text, static_cast<std::size_t>(std::max(length, 0)));
}

std::string scientific_number_text(double value, int digits)
{
    char text[64];
    // One digit stands before the point, so three significant digits ask for two decimals.
    const int length = std::snprintf(text, sizeof text, "%.*e", std::max(digits - 1, 0),
                                     without_negative_zero(value));
    std::string written(text, static_cast<std::size_t>(std::max(length, 0)));
    const std::size_t exponent = written.find('e');
    // Infinity and NaN have no exponent and are returned as printed.
    if (exponent == std::string::npos) {
        return written;
    }
    std::string mantissa = written.substr(0, exponent);
    if (mantissa.find('.') != std::string::npos) {
        // 2.500 becomes 2.5, but 2.000 leaves a bare point, which must go too.
        mantissa.erase(mantissa.find_last_not_of('0') + 1);
        if (mantissa.back() == '.') {
            mantissa.pop_back();
        }
    }
    return mantissa + written.substr(exponent);
}

} // namespace zeptrend
