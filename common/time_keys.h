// Time stamps and time-based interval keys, as the database library stores
// them and zeptrend reads and shows them.
//
// A time stamp is read in the forms that spreadsheets, R and pandas write
// (YYYY-MM-DD, YYYY-MM-DD HH:MM, with :SS and a fraction, with 'T' in place
// of the space, with 'Z' or a +hh:mm / -hh:mm offset) and held as whole
// seconds since 1970-01-01T00:00:00 UTC; the fraction of a second is
// dropped, as the store keeps whole seconds. The store writes time stamps as
// YYYY-MM-DDTHH:MM:SS in UTC.
//
// A time-based interval key counts whole key units (second, minute, hour or
// day) from an origin: key = floor((t - origin) / unit). Minutes since 1970
// fit a signed 32-bit key from the year 0 to 6053; seconds only from 1901 to
// 2038.
#ifndef ZEP_TIME_KEYS_H
#define ZEP_TIME_KEYS_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zep_time {

// The accepted forms, for messages that refuse a time stamp.
inline constexpr std::string_view accepted_time_forms =
    "YYYY-MM-DD, YYYY-MM-DD HH:MM, YYYY-MM-DD HH:MM:SS or YYYY-MM-DD HH:MM:SS.fff, with 'T' "
    "or a space between date and time, and optionally 'Z' or an offset +hh:mm or -hh:mm";

// Seconds since 1970-01-01T00:00:00 UTC of `text` in one of the accepted
// forms; nothing when it is not one or names no real date and time.
std::optional<int64_t> parse_time_stamp(std::string_view text);

// `seconds` since 1970-01-01T00:00:00 UTC as YYYY-MM-DDTHH:MM:SS; nothing
// outside the years 0000 to 9999.
std::optional<std::string> format_time_stamp(int64_t seconds);

struct KeyUnit {
    std::string_view name; // as the store records it
    int64_t seconds;
};

inline constexpr KeyUnit key_units[] = {
    {"second", 1}, {"minute", 60}, {"hour", 3600}, {"day", 86400}};

// The unit called `name`; nothing for another name.
std::optional<KeyUnit> find_key_unit(std::string_view name);

// What a characteristic's time-based interval keys count: units of `unit`
// since `origin` (seconds since 1970-01-01T00:00:00 UTC).
struct KeyTime {
    KeyUnit unit;
    int64_t origin = 0;
};

// The whole periods of `period` seconds from `origin` to the time `seconds`,
// rounded down: negative before the origin.
int64_t periods_since(int64_t origin, int64_t period, int64_t seconds);

// The interval key of the time `seconds`; nothing when it lies outside the
// signed 32-bit range.
std::optional<int32_t> interval_key(const KeyTime &key_time, int64_t seconds);

// The time, in seconds since 1970-01-01T00:00:00 UTC, at which `key` begins.
int64_t key_start(const KeyTime &key_time, int32_t key);

// The length in seconds of a period written as a count and a unit: "90s",
// "15min", "1h", "8h", "1d", "2w"; nothing for anything else or a count
// below 1.
std::optional<int64_t> parse_period(std::string_view text);

// Weeks begin on Monday, as ISO 8601 counts them, unless another day is
// chosen: days of the week as 0 (Monday) to 6 (Sunday).
inline constexpr int monday = 0;
inline constexpr std::string_view weekday_names[] = {"monday", "tuesday",  "wednesday", "thursday",
                                                     "friday", "saturday", "sunday"};

// The day called `name` ("monday" or "mon", any case); nothing for another.
std::optional<int> find_weekday(std::string_view name);

// The day of the week of the time `seconds`.
int weekday_of(int64_t seconds);

// Where periods of `period` seconds that are to begin at `origin`'s time of
// day begin: for a whole number of weeks the latest `week_start` day at or
// before `origin`, at that time of day; `origin` for any other period.
int64_t period_origin(int64_t origin, int64_t period, int week_start);

} // namespace zep_time

#endif
