/*
 * Turns a time stamp written in a caller-given form into UTC seconds, or nothing when the text or
 * its date is invalid.
 */
#include "time_format.h"

#include <chrono>
#include <ctime>
#include <string>

namespace zeptrend {

std::optional<std::int64_t> parse_time_in_format(std::string_view text, const std::string &format)
{
    const std::string field(text);
    std::tm parts{};
    const char *end = strptime(field.c_str(), format.c_str(), &parts);
    // Leftover text after a match also refuses the field.
    if (end == nullptr || *end != '\0') {
        return std::nullopt;
    }
    // strptime checks the fields' ranges, not the date: 2024-02-30 is
    // refused here.
    using namespace std::chrono;
    const year_month_day date{year{parts.tm_year + 1900},
                              month{static_cast<unsigned>(parts.tm_mon + 1)},
                              day{static_cast<unsigned>(parts.tm_mday)}};
    if (!date.ok()) {
        return std::nullopt;
    }
    const std::int64_t days = sys_days{date}.time_since_epoch().count();
    // An offset is subtracted to reach UTC: 14:30 at +0200 has tm_gmtoff 7200 and gives 12:30.
    return days * 86400 + parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec - parts.tm_gmtoff;
}

} // namespace zeptrend
