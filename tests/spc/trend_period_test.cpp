#include "spc_errors.h"
#include "trend_period.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeptrend::spc {
namespace {

// Keys in hours since 2024-03-04T00:00:00 UTC (a Monday), as a table of
// hourly measurements is imported; the last stored subgroup lies in hour 671
// (the last hour of 2024-03-31).
const zep_time::KeyTime hours_since_march_4{{"hour", 3600}, 1709510400};
constexpr std::int32_t last_hour = 671;
constexpr std::int32_t most = 1000;

std::string text(const std::vector<KeyRequest> &requests)
{
    std::string out;
    for (const KeyRequest &r : requests) {
        out += "{" + std::to_string(r.first_start) + "," + std::to_string(r.width) + "," +
               std::to_string(r.count) + "}";
    }
    return out;
}

// The months from 2014-03-01 to 2024-03-01 in hours since 2024-03-04,
// counted with the lengths of the calendar's months.
std::vector<KeyRequest> ten_years_of_months()
{
    std::vector<KeyRequest> months;
    std::int32_t end = -72; // 2024-03-01
    for (int month = 120; month >= 1; --month) {
        const int year = 2014 + (month + 1) / 12; // month 1: March 2014
        const int in_year = (month + 1) % 12 + 1;
        const int days = in_year == 2 ? (year % 4 == 0 ? 29 : 28)
                         : (in_year == 4 || in_year == 6 || in_year == 9 || in_year == 11) ? 30
                                                                                           : 31;
        months.insert(months.begin(), {end - 24 * days, 24 * days, 1});
        end -= 24 * days;
    }
    return months;
}

TEST(TimeRequests, PeriodsFromAStartBecomeKeyIntervals)
{
    const struct {
        TimeWindow window;
        std::vector<KeyRequest> expected;
    } cases[] = {
        // Up to the end of the last stored hour: 28 days, 4 weeks.
        {{"1d", "2024-03-04", "", 0}, {{0, 24, 28}}},
        {{"1w", "2024-03-04", "", 0}, {{0, 168, 4}}},
        {{"8h", "2024-03-30 08:00", "", 0}, {{632, 8, 5}}},
        // A start with an offset is the same instant in UTC.
        {{"1d", "2024-03-05T02:00:00+02:00", "", 0}, {{24, 24, 27}}},
        // --to: the intervals that reach it, the last one whole.
        {{"1d", "2024-03-04", "2024-03-11", 0}, {{0, 24, 7}}},
        {{"1w", "2024-03-04", "2024-03-12", 0}, {{0, 168, 2}}},
        // Before the first stored subgroup and beyond the last.
        {{"1d", "2024-03-01", "2024-03-03", 0}, {{-72, 24, 2}}},
        {{"1d", "2024-04-10", "", 0}, {{888, 24, 1}}},
        // --intervals counts them.
        {{"1h", "2024-03-04", "", 3}, {{0, 1, 3}}},
        // Calendar months, one request each: 31, 29 (2024 is a leap year)
        // and 31 days.
        {{"1mo", "2024-01-01", "2024-04-01", 0}, {{-1512, 744, 1}, {-768, 696, 1}, {-72, 744, 1}}},
        {{"1mo", "2024-03-01", "", 0}, {{-72, 744, 1}}},
        {{"1mo", "2024-02-01", "", 2}, {{-768, 696, 1}, {-72, 744, 1}}},
        // Ten years of months, the most that one trend reads.
        {{"1mo", "2014-03-01", "2024-03-01", 0}, ten_years_of_months()},
        // Calendar quarters of 91 days each in 2024, and the leap year.
        {{"3mo", "2024-01-01", "2024-07-01", 0}, {{-1512, 2184, 1}, {672, 2184, 1}}},
        {{"1y", "2024-01-01", "", 0}, {{-1512, 8784, 1}}},
        // Weeks from another first day.
        {{"1w", "2024-03-06", "", 0, 2}, {{48, 168, 4}}},
        {{"2w", "2024-03-03", "", 0, 6}, {{-24, 336, 3}}},
    };
    for (const auto &c : cases) {
        const std::string name = c.window.every + " from " + c.window.from + " to " + c.window.to;
        try {
            const auto requests = time_requests(hours_since_march_4, c.window, last_hour, most);
            EXPECT_EQ(text(requests), text(c.expected)) << name;
        } catch (const UsageError &e) {
            ADD_FAILURE() << name << ": " << e.what();
        }
    }
}

TEST(TimeRequests, RefuseWhatKeysCannotSay)
{
    const struct {
        TimeWindow window;
        std::string message;
    } cases[] = {
        {{"2y", "2024-03-04", "", 0},
         "--every 2y is not a period; give a count and s, min, h, d or w (1h, 8h, 1d, 1w), or "
         "1mo, 3mo or 1y for calendar months, quarters or years"},
        // Weeks begin on Monday unless --week-start names another day.
        {{"1w", "2024-03-06", "", 0},
         "--every 1w counts weeks from Monday (--week-start names another day), so --from "
         "2024-03-06 must be a Monday at 00:00:00 UTC"},
        {{"2w", "2024-03-04", "", 0, 6},
         "--every 2w counts weeks from Sunday (--week-start names another day), so --from "
         "2024-03-04 must be a Sunday at 00:00:00 UTC"},
        {{"3mo", "2024-02-01", "", 0},
         "--every 3mo counts calendar quarters, so --from 2024-02-01 must be the first of "
         "January, April, July or October at 00:00:00 UTC"},
        {{"1y", "2024-03-01", "", 0},
         "--every 1y counts calendar years, so --from 2024-03-01 must be the first of January "
         "at 00:00:00 UTC"},
        {{"90min", "2024-03-04", "", 0}, "--every 90min is not a whole number of the keys' hours"},
        {{"1d", "2024-03-04 00:30", "", 0},
         "--from 2024-03-04 00:30 does not begin an interval key: the keys count hours since "
         "2024-03-04T00:00:00"},
        {{"1d", "4 March", "", 0},
         "--from 4 March is not a time stamp; the forms are " +
             std::string(zep_time::accepted_time_forms)},
        {{"1d", "2024-03-04", "2024-03-04", 0}, "--to 2024-03-04 is not after --from 2024-03-04"},
        {{"1h", "2024-03-04", "2024-06-04", 0},
         "the trend would have 2208 intervals, more than the 1000 it may have"},
        {{"1w", "2024-03-04", "", 999999},
         "the trend would have 999999 intervals, more than the 1000 it may have"},
        {{"1mo", "2024-03-04", "", 0},
         "--every 1mo counts calendar months, so --from 2024-03-04 must be the first of a month "
         "at 00:00:00 UTC"},
        {{"1mo", "2024-03-01", "2024-02-01", 0}, "--to 2024-02-01 is not after --from 2024-03-01"},
        // A pass over the stored data per month: from the year 0000 two hours.
        {{"1mo", "0000-01-01", "", 0},
         "--every 1mo reads the stored data once per month, and a trend reads them at most 120 "
         "times; give a later --from than 0000-01-01, an earlier --to or --intervals 120, or a "
         "period such as 1w"},
        {{"1mo", "2010-01-01", "2020-01-02", 0},
         "--every 1mo reads the stored data once per month, and a trend reads them at most 120 "
         "times; give a later --from than 2010-01-01, an earlier --to or --intervals 120, or a "
         "period such as 1w"},
    };
    for (const auto &c : cases) {
        try {
            time_requests(hours_since_march_4, c.window, last_hour, most);
            ADD_FAILURE() << c.message;
        } catch (const UsageError &e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// Seconds since 1970 reach 2^31 in 2038, minutes since 2024 in 6107.
TEST(TimeRequests, IntervalsBeyondTheKeysAreRefused)
{
    const struct {
        zep_time::KeyTime key_time;
        TimeWindow window;
        std::string message;
    } cases[] = {
        {{{"second", 1}, 0},
         {"1d", "2040-01-01", "", 1},
         "--from 2040-01-01 lies beyond the interval keys, which count seconds since "
         "1970-01-01T00:00:00"},
        {{{"minute", 60}, 1704067200},
         {"1w", "6100-01-04", "", 1000},
         "the intervals end beyond the interval keys, which count minutes since "
         "2024-01-01T00:00:00"},
    };
    for (const auto &c : cases) {
        try {
            time_requests(c.key_time, c.window, 0, most);
            ADD_FAILURE() << c.message;
        } catch (const UsageError &e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

} // namespace
} // namespace zeptrend::spc
