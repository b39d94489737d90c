// Numbers as text, for the tables of a report and the labels of a chart
// alike.
#ifndef ZEPTREND_NUMBER_TEXT_H
#define ZEPTREND_NUMBER_TEXT_H

#include <string>

namespace zeptrend {

// Negative zero reads as a sign that means nothing to a reader: 0.0 for it.
double without_negative_zero(double value);

// Shortest decimal text that reads back as exactly `value`.
std::string exact_number_text(double value);

// `value` to `digits` significant digits, without trailing zeros.
std::string rounded_number_text(double value, int digits);

// `value` to `digits` significant digits in scientific form, without
// trailing zeros in the mantissa: 6.3342e-05.
std::string scientific_number_text(double value, int digits);

} // namespace zeptrend

#endif
