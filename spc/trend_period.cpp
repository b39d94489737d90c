/*
 * Turns a time window into requests for intervals in 32-bit interval keys. stored_key_time reads
 * the unit and origin that a characteristic's keys count in, and time_requests needs them to
 * convert times. Calendar periods differ in length, so calendar_intervals makes one request for
 * each; other periods become a single request of equal intervals in equal_intervals. A start that
 * falls within a key is refused by key_at rather than rounded, and a window that cannot be met
 * ends in a UsageError.
 */
#include "trend_period.h"

#include "spc_errors.h"

#include <chrono>
#include <limits>

namespace zeptrend::spc {

namespace {

using zep_time::KeyTime;

// Calendar periods of --every: months, quarters and years, by their months.
struct CalendarPeriod {
    const char *every;
    // Must divide 12, so that the start test in calendar_intervals picks the same months every
    // year.
    unsigned months;
    const char *what;  // "calendar months"
    const char *first; // where --from must lie: "the first of a month"
    const char *one;   // "month"
};

constexpr CalendarPeriod calendar_periods[] = {
    {"1mo", 1, "calendar months", "the first of a month", "month"},
    {"3mo", 3, "calendar quarters", "the first of January, April, July or October", "quarter"},
    {"1y", 12, "calendar years", "the first of January", "year"},
};

constexpr std::int64_t seconds_per_week = 7 * 86400;

// Months are one extraction each, a pass over the characteristic's stored
// data: ten years' worth at most.
constexpr std::size_t most_calendar_months = 120;

std::int64_t time_of(const std::string &option, const std::string &text)
{
    const std::optional<std::int64_t> seconds = zep_time::parse_time_stamp(text);
    if (!seconds) {
        throw UsageError(option + " " + text + " is not a time stamp; the forms are " +
                         std::string(zep_time::accepted_time_forms));
    }
    return *seconds;
}

std::string unit_text(const KeyTime &key_time)
{
    return std::string(key_time.unit.name) + "s since " +
           zep_time::format_time_stamp(key_time.origin).value_or("?");
}

// The key at which the time `seconds` begins; UsageError when it lies
// within a key or beyond the 32-bit keys.
std::int32_t key_at(const KeyTime &key_time, std::int64_t seconds, const std::string &what)
{
    const std::optional<std::int32_t> key = zep_time::interval_key(key_time, seconds);
    if (!key) {
        throw UsageError(what + " lies beyond the interval keys, which count " +
                         unit_text(key_time));
    }
    // With hour keys from origin 0, the time 5400 lies in key 1, which starts at 3600, so it is
    // refused.
    if (zep_time::key_start(key_time, *key) != seconds) {
        throw UsageError(what + " does not begin an interval key: the keys count " +
                         unit_text(key_time));
    }
    return *key;
}

// The number of `step`-second intervals from `from` that reach `to`,
// without adding to `step`, which may be near the 64-bit range.
std::int64_t intervals_to(std::int64_t from, std::int64_t to, std::int64_t step)
{
    // Rounds up: from 0 in steps of 3, reaching 10 takes (10 - 1) / 3 + 1 = 4 intervals and
    // reaching 9 takes 3. The usual (to - from + step - 1) / step could overflow.
    return to <= from ? 0 : (to - from - 1) / step + 1;
}

void check_count(std::int64_t count, std::int32_t most)
{
    if (count > most) {
        throw UsageError("the trend would have " + std::to_string(count) +
                         " intervals, more than the " + std::to_string(most) + " it may have");
    }
}

std::int64_t end_of_data(const KeyTime &key_time, std::int32_t last_key)
{
    // The end of the last key, exclusive: one unit after its start.
    return zep_time::key_start(key_time, last_key) + key_time.unit.seconds;
}

KeyRequest equal_intervals(const KeyTime &key_time, const TimeWindow &window, std::int32_t last_key,
                           std::int32_t most)
{
    const std::optional<std::int64_t> every = zep_time::parse_period(window.every);
    if (!every) {
        throw UsageError("--every " + window.every +
                         " is not a period; give a count and s, min, h, d or w "
                         "(1h, 8h, 1d, 1w), "
                         "or 1mo, 3mo or 1y for calendar months, quarters or years");
    }
    // Keeps the width below exact. 90 minutes over hour keys leaves 1800 s, and the division would
    // silently make it one hour.
    if (*every % key_time.unit.seconds != 0) {
        throw UsageError("--every " + window.every + " is not a whole number of the keys' " +
                         std::string(key_time.unit.name) + "s");
    }
    const std::int64_t from = time_of("--from", window.from);
    // Holds for any multiple of a week, so 2w and 14d must start on the week's first day as well.
    // The remainder by 86400 tests for midnight UTC.
    if (*every % seconds_per_week == 0 &&
        (from % 86400 != 0 || zep_time::weekday_of(from) != window.week_start)) {
        std::string day(zep_time::weekday_names[window.week_start]);
        day[0] = static_cast<char>(day[0] - 'a' + 'A');
        throw UsageError("--every " + window.every + " counts weeks from " + day +
                         " (--week-start names another day), so --from " + window.from +
                         " must be a " + day + " at 00:00:00 UTC");
    }
    KeyRequest request;
    request.first_start = key_at(key_time, from, "--from " + window.from);
    const std::int64_t width = *every / key_time.unit.seconds;
    if (width > std::numeric_limits<std::int32_t>::max()) {
        throw UsageError("--every " + window.every + " is wider than the interval keys reach, " +
                         "which count " + unit_text(key_time));
    }
    // --to decides the count if given, then a count asked for, then the end of the data. The last
    // gives at least one interval, even when --from lies after the data; data that end two and a
    // half days after --from give three daily intervals.
    std::int64_t count = window.count;
    if (!window.to.empty()) {
        count = intervals_to(from, time_of("--to", window.to), *every);
    } else if (count == 0) {
        count =
            std::max<std::int64_t>(1, intervals_to(from, end_of_data(key_time, last_key), *every));
    }
    if (count < 1) {
        throw UsageError("--to " + window.to + " is not after --from " + window.from);
    }
    check_count(count, most);
    // The checks above come first for a reason: with count and width each within 32 bits, this
    // 64-bit product cannot overflow, and the casts below lose nothing.
    if (request.first_start + count * width > std::numeric_limits<std::int32_t>::max()) {
        throw UsageError("the intervals end beyond the interval keys, which count " +
                         unit_text(key_time));
    }
    request.width = static_cast<std::int32_t>(width);
    request.count = static_cast<std::int32_t>(count);
    return request;
}

std::int64_t seconds_of(std::chrono::sys_days day)
{
    return std::chrono::sys_seconds{day}.time_since_epoch().count();
}

// One request per calendar period from --from, where one begins.
std::vector<KeyRequest> calendar_intervals(const KeyTime &key_time, const CalendarPeriod &period,
                                           const TimeWindow &window, std::int32_t last_key,
                                           std::int32_t most)
{
    using namespace std::chrono;
    const std::int64_t from = time_of("--from", window.from);
    // The division drops any time of day, but the test below refuses a --from that has one, so the
    // day is exact for those accepted.
    const sys_days from_day{days{from / 86400}};
    const year_month_day first{from_day};
    // Months are counted from 0 here: for quarters April gives 3 % 3 = 0 and passes, while May
    // gives 4 % 3 = 1 and is refused.
    if (from % 86400 != 0 || first.day() != day{1} ||
        (static_cast<unsigned>(first.month()) - 1) % period.months != 0) {
        throw UsageError(std::string("--every ") + period.every + " counts " + period.what +
                         ", so --from " + window.from + " must be " + period.first +
                         " at 00:00:00 UTC");
    }
    const std::int64_t to =
        window.to.empty() ? std::numeric_limits<std::int64_t>::max() : time_of("--to", window.to);
    const std::int64_t data_end = end_of_data(key_time, last_key);
    std::vector<KeyRequest> requests;
    const months step{period.months};
    // Steps in whole months, which carry into the next year: October plus 3 is January. No day of
    // the month is involved that a shorter month could lack.
    for (year_month month = first.year() / first.month();; month += step) {
        const std::int64_t start = seconds_of(sys_days{month / 1});
        const std::int64_t end = seconds_of(sys_days{(month + step) / 1});
        // A count decides first, then --to, then the end of the data, which still gives one
        // period. A period that starts before --to is taken whole: with 1mo and --to on 15 March,
        // all of March is included.
        const bool enough = window.count > 0
                                ? static_cast<std::int32_t>(requests.size()) == window.count
                            : !window.to.empty() ? start >= to
                                                 : start >= data_end && !requests.empty();
        if (enough) {
            break;
        }
        check_count(static_cast<std::int64_t>(requests.size()) + 1, most);
        // Reached only when a further period is needed, so a trend of exactly 120 periods passes.
        if (requests.size() == most_calendar_months) {
            throw UsageError(
                std::string("--every ") + period.every + " reads the stored data once per " +
                period.one + ", and a trend reads them at most " +
                std::to_string(most_calendar_months) + " times; give a later --from than " +
                window.from + ", an earlier --to or --intervals " +
                std::to_string(most_calendar_months) + ", or a period such as 1w");
        }
        const std::string month_text = zep_time::format_time_stamp(start).value_or("?");
        const std::string one = period.one;
        const std::int32_t start_key =
            key_at(key_time, start, "the " + one + " from " + month_text);
        // The end must begin a key too, or the width would not be exact. Widths follow the
        // calendar: with day keys, January gives 31 and February 28 or 29.
        const std::int32_t end_key = key_at(key_time, end, "the " + one + " after " + month_text);
        requests.push_back({start_key, end_key - start_key, 1});
    }
    // Only --to can leave the list empty: the other two ways out of the loop need at least one
    // request.
    if (requests.empty()) {
        throw UsageError("--to " + window.to + " is not after --from " + window.from);
    }
    return requests;
}

} // namespace

std::optional<KeyTime> stored_key_time(const OpenStore &store, std::int32_t characteristic_id)
{
    PROCESS_KEY_TIME record{};
    const std::int32_t found = GetKeyTime(store.source(), characteristic_id, &record);
    // Negative is a failure of the store. Zero means that no key unit is recorded, which is no
    // error here; requests_of refuses it when intervals in time are asked for.
    if (found < 0) {
        throw DataError(GetStoreError());
    }
    if (found == 0) {
        return std::nullopt;
    }
    const std::optional<zep_time::KeyUnit> unit = zep_time::find_key_unit(record.unit);
    const std::optional<std::int64_t> origin = zep_time::parse_time_stamp(record.origin);
    if (!unit || !origin) {
        throw DataError(std::string("the store records interval keys in ") + record.unit +
                        " since " + record.origin + ", which this tool cannot read");
    }
    return KeyTime{*unit, *origin};
}

std::string key_time_text(const KeyTime &key_time, std::int32_t key)
{
    return zep_time::format_time_stamp(zep_time::key_start(key_time, key)).value_or("");
}

std::vector<KeyRequest> time_requests(const KeyTime &key_time, const TimeWindow &window,
                                      std::int32_t last_key, std::int32_t most)
{
    for (const CalendarPeriod &period : calendar_periods) {
        // Compared as text, so a spelling not in the table, such as 12mo, goes on to
        // equal_intervals and its parse_period.
        if (window.every == period.every) {
            return calendar_intervals(key_time, period, window, last_key, most);
        }
    }
    return {equal_intervals(key_time, window, last_key, most)};
}

} // namespace zeptrend::spc
