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

} // namespace zeptrend
