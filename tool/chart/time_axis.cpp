/*
 * Picks round tick times within a span of seconds and labels them. time_ticks tries spacings from
 * finest to coarsest and returns the first list that is short enough. Hours, days and weeks have a
 * fixed length and are stepped in seconds, while months and years vary in length and are stepped
 * through the calendar.
 */
#include "time_axis.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace zeptrend {

namespace {

using namespace std::chrono;

constexpr double hour = 3600.0;
constexpr double day = 24 * hour;
// 1970-01-01 was a Thursday, so weeks counted from 0 would tick on Thursdays.
constexpr double monday_offset = 4 * day; // 1970-01-05, the first Monday

enum class Label { clock, date, month, year };

std::string formatted(double seconds, Label label)
{
    const auto moment = sys_seconds{std::chrono::seconds{static_cast<long long>(seconds)}};
    // Rounding down, also before 1970, keeps the clock part from going negative: -3600 gives
    // 1969-12-31 and 23:00.
    const auto days = floor<std::chrono::days>(moment);
    const year_month_day date{days};
    const hh_mm_ss clock{moment - days};
    const int y = static_cast<int>(date.year());
    const unsigned m = static_cast<unsigned>(date.month());
    const unsigned d = static_cast<unsigned>(date.day());
    char text[48];
    int length = 0;
    switch (label) {
    case Label::clock:
        length = std::snprintf(text, sizeof text, "%02u-%02u %02d:%02d", m, d,
                               static_cast<int>(clock.hours().count()),
                               static_cast<int>(clock.minutes().count()));
        break;
    case Label::date:
        length = std::snprintf(text, sizeof text, "%04d-%02u-%02u", y, m, d);
        break;
    case Label::month:
        length = std::snprintf(text, sizeof text, "%04d-%02u", y, m);
        break;
    case Label::year:
        length = std::snprintf(text, sizeof text, "%04d", y);
        break;
    }
    return std::string(text, static_cast<std::size_t>(std::clamp(length, 0, 47)));
}

// Ticks every `step` seconds counted from `offset`.
std::vector<TimeTick> fixed_ticks(double low, double high, double step, double offset, Label label)
{
    std::vector<TimeTick> ticks;
    // k starts at the first multiple at or after low: 5000 with a step of 3600 gives k = 2, a tick
    // at 7200. Multiplying anew for each tick keeps rounding errors from adding up.
    for (double k = std::ceil((low - offset) / step); offset + k * step <= high; ++k) {
        const double at = offset + k * step;
        ticks.push_back({at, formatted(at, label)});
    }
    return ticks;
}

// Ticks on the first of every `months`-th month (counted from year 0).
std::vector<TimeTick> month_ticks(double low, double high, int months, Label label)
{
    const year_month_day first{floor<days>(sys_seconds{seconds{static_cast<long long>(low)}})};
    int index = static_cast<int>(first.year()) * 12 + static_cast<int>(unsigned(first.month())) - 1;
    // Rounds up to a multiple of the step; the outer remainder leaves an exact multiple alone. May
    // 2024 is 24292, which a step of 3 raises to 24294, July 2024.
    index += (months - index % months) % months;
    std::vector<TimeTick> ticks;
    for (;; index += months) {
        const year_month_day date{year{index / 12}, month{static_cast<unsigned>(index % 12 + 1)},
                                  std::chrono::day{1}};
        const double at =
            static_cast<double>(sys_seconds{sys_days{date}}.time_since_epoch().count());
        if (at > high) {
            return ticks;
        }
        if (at >= low) {
            ticks.push_back({at, formatted(at, label)});
        }
    }
}

} // namespace

std::vector<TimeTick> time_ticks(double low, double high, int most)
{
    const auto fits = [most](const std::vector<TimeTick> &ticks) {
        return static_cast<int>(ticks.size()) <= most;
    };
    for (const double hours : {1.0, 2.0, 3.0, 6.0, 12.0}) {
        // From midnight to midnight, steps of 1, 2 and 3 hours give 25, 13 and 9 ticks; with most
        // = 6 the 6-hour step is taken, with 5.
        auto ticks = fixed_ticks(low, high, hours * hour, 0.0, Label::clock);
        if (fits(ticks)) {
            return ticks;
        }
    }
    for (const double days : {1.0, 2.0}) {
        auto ticks = fixed_ticks(low, high, days * day, 0.0, Label::date);
        if (fits(ticks)) {
            return ticks;
        }
    }
    for (const double weeks : {1.0, 2.0}) {
        auto ticks = fixed_ticks(low, high, weeks * 7 * day, monday_offset, Label::date);
        if (fits(ticks)) {
            return ticks;
        }
    }
    for (const int months : {1, 2, 3, 6}) {
        auto ticks = month_ticks(low, high, months, Label::month);
        if (fits(ticks)) {
            return ticks;
        }
    }
    for (int years = 1;; years *= 10) {
        for (const int factor : {1, 2, 5}) {
            // A step of whole years lands on January of years divisible by it: from 2023, 5 years
            // give 2025, 2030 and so on.
            auto ticks = month_ticks(low, high, 12 * years * factor, Label::year);
            if (fits(ticks) || years > 100000) {
                return ticks;
            }
        }
    }
}

} // namespace zeptrend
