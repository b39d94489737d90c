// Fields of one line of an import file: splitting a CSV line and reading
// its numbers. A LineFailure says what is wrong with the line; the import
// adds the file and the line number.
#ifndef ZEP_CSV_FIELDS_H
#define ZEP_CSV_FIELDS_H

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zep_store
{

class LineFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Splits at commas. A field may be enclosed in double quotes, inside which
// a comma is text and "" stands for one quote; spaces and tabs around a
// field are dropped, inside quotes they are kept.
std::vector<std::string> split_csv_line(std::string_view line);

// `text` as a signed 32-bit integer; `field` names it in the failure.
int32_t parse_int32(std::string_view text, std::string_view field);

// `text` as a finite double.
double parse_real(std::string_view text, std::string_view field);

// Nothing for an empty field, otherwise as parse_real.
std::optional<double> parse_optional_real(std::string_view text, std::string_view field);

} // namespace zep_store

#endif
