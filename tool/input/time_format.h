// Time stamps in a form that a --time-format names, for tables whose times
// are not ISO 8601 (03/04/2024 14:30 as a spreadsheet of one country or
// another writes it): read by the C library's strptime, in UTC unless the
// form holds an offset (%z).
#ifndef ZEPTREND_TIME_FORMAT_H
#define ZEPTREND_TIME_FORMAT_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zeptrend {

// Seconds since 1970-01-01T00:00:00 UTC of `text` read whole in `format`
// (strftime's conversions: %d, %m, %Y, %H, %M, %S, %b, %z, ...); nothing
// when it does not match or names no real date.
std::optional<std::int64_t> parse_time_in_format(std::string_view text, const std::string &format);

} // namespace zeptrend

#endif
