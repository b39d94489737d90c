// The numbers and time stamps of one line of an import file. A LineFailure says what is wrong
// with the line; the import adds the file and the line number.
#ifndef ZEP_CSV_FIELDS_H
#define ZEP_CSV_FIELDS_H

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zep_store {

class LineFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `text` as a signed 32-bit integer; `field` names it in the failure.
int32_t parse_int32(std::string_view text, std::string_view field);

// `text` as a finite double.
double parse_real(std::string_view text, std::string_view field);

// Nothing for an empty field, otherwise as parse_real.
std::optional<double> parse_optional_real(std::string_view text, std::string_view field);

// `text`, a time stamp in one of zep_time's accepted forms, as the store
// writes it: YYYY-MM-DDTHH:MM:SS in UTC. The failure shows the accepted forms.
std::string parse_time_stamp(std::string_view text, std::string_view field);

} // namespace zep_store

#endif
