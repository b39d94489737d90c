/*
 * Converts between written UTC times, seconds since 1970-01-01 and numbered intervals of a fixed
 * length. The parsers share a position that each helper moves past what it has read, and they give
 * nothing unless the whole text fits. Interval numbers and weekdays rest on floor_divide, so times
 * before the origin or before 1970 fall into the right interval or day. period_origin can first
 * move an origin to the wanted weekday, from which periods_since then counts.
 */
#include "time_keys.h"

#include <charconv>
#include <chrono>
#include <cstdio>

namespace zep_time {

namespace {

constexpr int64_t seconds_per_day = 86400;

// Reads exactly `width` decimal digits at `at` and steps over them.
std::optional<int> digits(std::string_view text, std::size_t &at, std::size_t width)
{
    // The subtraction is unsigned, so it relies on `at` never passing the end of the text; the
    // helpers step only over characters that are there.
    if (text.size() - at < width) {
        return std::nullopt;
    }
    int number = 0;
    for (std::size_t end = at + width; at < end; ++at) {
        if (text[at] < '0' || text[at] > '9') {
            return std::nullopt;
        }
        number = number * 10 + (text[at] - '0');
    }
    return number;
}

bool take(std::string_view text, std::size_t &at, char expected)
{
    if (at < text.size() && text[at] == expected) {
        ++at;
        return true;
    }
    return false;
}

constexpr int64_t day_number_of(int year, unsigned month, unsigned day)
{
    return std::chrono::sys_days{std::chrono::year{year} / std::chrono::month{month} /
                                 std::chrono::day{day}}
        .time_since_epoch()
        .count();
}

// Days since 1970-01-01 of a date, nothing when there is no such date.
std::optional<int64_t> day_number(int year, int month, int day)
{
    // The parts are held unchecked until ok() is asked, which refuses month 13 or 30 February
    // instead of rolling over into another date.
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    if (!date.ok()) {
        return std::nullopt;
    }
    return std::chrono::sys_days{date}.time_since_epoch().count();
}

// HH:MM[:SS[.fff]] at `at`, as seconds since midnight.
std::optional<int64_t> time_of_day(std::string_view text, std::size_t &at)
{
    const auto hour = digits(text, at, 2);
    if (!hour || !take(text, at, ':')) {
        return std::nullopt;
    }
    const auto minute = digits(text, at, 2);
    // Seconds may be left out, which counts as 0; a colon after the minutes makes two digits
    // mandatory.
    std::optional<int> second = 0;
    if (take(text, at, ':')) {
        second = digits(text, at, 2);
        if (second && take(text, at, '.')) {
            // Fraction digits are stepped over and dropped, not rounded: 12:00:00.9 is 12:00:00.
            // At least one must follow the point.
            const std::size_t fraction = at;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                ++at;
            }
            if (at == fraction) {
                return std::nullopt;
            }
        }
    }
    // A leap second written as 60 is refused, as is hour 24.
    if (!minute || !second || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    return *hour * 3600 + *minute * 60 + *second;
}

// 'Z', +hh:mm or -hh:mm at `at` (or nothing there), as the seconds to add to
// local time to give UTC.
std::optional<int64_t> offset_to_utc(std::string_view text, std::size_t &at)
{
    if (at == text.size() || take(text, at, 'Z')) {
        return 0;
    }
    // There is a character to read here, because the end of the text has already returned above.
    const char sign = text[at++];
    if (sign != '+' && sign != '-') {
        return std::nullopt;
    }
    const auto hours = digits(text, at, 2);
    if (!hours || !take(text, at, ':')) {
        return std::nullopt;
    }
    const auto minutes = digits(text, at, 2);
    if (!minutes || *hours > 23 || *minutes > 59) {
        return std::nullopt;
    }
    const int64_t offset = *hours * 3600 + *minutes * 60;
    // Local time ahead of UTC has to be moved back: 12:00+02:00 adds -7200 seconds and gives 10:00
    // UTC.
    return sign == '+' ? -offset : offset;
}

int64_t floor_divide(int64_t numerator, int64_t denominator)
{
    // C++ division truncates towards zero, so -1 / 86400 is 0; the correction makes it -1, the day
    // before 1970-01-01.
    const int64_t quotient = numerator / denominator;
    return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1
                                                                                  : quotient;
}

} // namespace

std::optional<int64_t> parse_time_stamp(std::string_view text)
{
    std::size_t at = 0;
    const auto year = digits(text, at, 4);
    const bool dashed = take(text, at, '-');
    // Each part is read only if its dash was there; a part that fails stays empty and is caught by
    // the one check below.
    const auto month = dashed ? digits(text, at, 2) : std::nullopt;
    const bool dashed_again = take(text, at, '-');
    const auto day = dashed_again ? digits(text, at, 2) : std::nullopt;
    if (!year || !month || !day) {
        return std::nullopt;
    }
    const auto days = day_number(*year, *month, *day);
    if (!days) {
        return std::nullopt;
    }
    // A date alone means its midnight in UTC.
    if (at == text.size()) {
        return *days * seconds_per_day;
    }
    if (!take(text, at, 'T') && !take(text, at, ' ')) {
        return std::nullopt;
    }
    const auto clock = time_of_day(text, at);
    const auto offset = clock ? offset_to_utc(text, at) : std::nullopt;
    if (!offset || at != text.size()) {
        return std::nullopt;
    }
    return *days * seconds_per_day + *clock + *offset;
}

std::optional<std::string> format_time_stamp(int64_t seconds)
{
    const int64_t days = floor_divide(seconds, seconds_per_day);
    // Always 0 to 86399, even before 1970: for -1 the day is -1 and the clock 86399, which prints
    // as 1969-12-31T23:59:59.
    const int64_t clock = seconds - days * seconds_per_day;
    // Checked before the date is formed: far out, std::chrono::year wraps.
    constexpr int64_t first_day = day_number_of(0, 1, 1);
    constexpr int64_t last_day = day_number_of(9999, 12, 31);
    // Years 0 to 9999 fill exactly the four digits that parse_time_stamp reads, so what is written
    // here can be read back.
    if (days < first_day || days > last_day) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
    const int year = static_cast<int>(date.year());
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", year,
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock / 3600), static_cast<int>(clock / 60 % 60),
                  static_cast<int>(clock % 60));
    return std::string(text);
}

std::optional<KeyUnit> find_key_unit(std::string_view name)
{
    for (const KeyUnit &unit : key_units) {
        if (unit.name == name) {
            return unit;
        }
    }
    return std::nullopt;
}

int64_t periods_since(int64_t origin, int64_t period, int64_t seconds)
{
    return floor_divide(seconds - origin, period);
}

std::optional<int32_t> interval_key(const KeyTime &key_time, int64_t seconds)
{
    const int64_t key = periods_since(key_time.origin, key_time.unit.seconds, seconds);
    // A key that does not fit 32 bits gives nothing, where the cast would yield the number of some
    // other interval.
    if (key < INT32_MIN || key > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<int32_t>(key);
}

int64_t key_start(const KeyTime &key_time, int32_t key)
{
    // The inverse of interval_key for an interval's first second: with origin 0 and a unit of
    // 3600, second -1 has key -1, which starts at -3600. Widening the key first keeps the product
    // in 64 bits.
    return key_time.origin + int64_t{key} * key_time.unit.seconds;
}

std::optional<int64_t> parse_period(std::string_view text)
{
    struct PeriodUnit {
        std::string_view suffix;
        int64_t seconds;
    };
    constexpr PeriodUnit units[] = {
        {"s", 1}, {"min", 60}, {"h", 3600}, {"d", seconds_per_day}, {"w", 7 * seconds_per_day}};
    int64_t count = 0;
    // The number ends at the first character that is no digit and the rest must be a unit exactly:
    // 15min gives 900, while a bare 15 or a blank before the unit gives nothing.
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || count < 1 || stop == text.data()) {
        return std::nullopt;
    }
    const std::string_view suffix(stop, static_cast<std::size_t>(text.data() + text.size() - stop));
    for (const PeriodUnit &unit : units) {
        // Dividing the limit tests for overflow before the multiplication can cause it.
        if (suffix == unit.suffix && count <= INT64_MAX / unit.seconds) {
            return count * unit.seconds;
        }
    }
    return std::nullopt;
}

std::optional<int> find_weekday(std::string_view name)
{
    std::string lower;
    for (const char c : name) {
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    for (int day = 0; day < 7; ++day) {
        const std::string_view full = weekday_names[day];
        // Only the input is lowered, so weekday_names has to be in lower case; the full name or
        // its first three letters match.
        if (lower == full || lower == full.substr(0, 3)) {
            return day;
        }
    }
    return std::nullopt;
}

int weekday_of(int64_t seconds)
{
    // 1970-01-01 was a Thursday.
    const int64_t days = floor_divide(seconds, seconds_per_day);
    // Monday is 0, so day 0 gives 3. The second remainder lifts negative results: day -4 gives -1,
    // then 6, a Sunday.
    return static_cast<int>(((days + 3) % 7 + 7) % 7);
}

int64_t period_origin(int64_t origin, int64_t period, int week_start)
{
    constexpr int64_t seconds_per_week = 7 * seconds_per_day;
    // Only periods of whole weeks keep starting on the same weekday, so any other period leaves
    // the origin alone.
    if (period % seconds_per_week != 0) {
        return origin;
    }
    // The origin moves back by 0 to 6 days, never forward, and keeps its time of day: from a
    // Thursday (3) to a week starting on Sunday (6) it is 4 days.
    const int days_back = ((weekday_of(origin) - week_start) % 7 + 7) % 7;
    return origin - days_back * seconds_per_day;
}

} // namespace zep_time
