/*
 * Checks which instants the time axis marks, and with what text, for ranges from a few hours to
 * over a decade. For each case at() turns the two bounds into numbers, time_ticks() picks the
 * ticks between them, and labels() reduces those to text for comparison. On the way labels() also
 * holds each label against its tick's own instant, so the right text at a wrong time can fail too.
 */
#include "chart/time_axis.h"

#include "time_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeptrend {
namespace {

double at(const char *time_stamp)
{
    return static_cast<double>(zep_time::parse_time_stamp(time_stamp).value());
}

std::vector<std::string> labels(const std::vector<TimeTick> &ticks)
{
    std::vector<std::string> out;
    for (const TimeTick &tick : ticks) {
        out.push_back(tick.label);
        // YYYY-MM-DDTHH:MM:SS: a label is its date, month or year, or its
        // "MM-DD HH:MM".
        const std::string stamp =
            zep_time::format_time_stamp(static_cast<std::int64_t>(tick.at)).value();
        // From "2024-03-04T01:00:00" this takes "03-04" at index 5 and "01:00" at index 11, giving
        // "03-04 01:00".
        const std::string clock = stamp.substr(5, 5) + " " + stamp.substr(11, 5);
        EXPECT_TRUE(stamp.starts_with(tick.label) || tick.label == clock)
            << "a tick at " << stamp << " labelled " << tick.label;
    }
    return out;
}

TEST(TimeAxis, TicksAtTheFinestRoundStepThatFits)
{
    using Labels = std::vector<std::string>;
    // A bound that falls on a step gets a tick itself, as 05:00 does in the first case; 00:30 does
    // not, so its ticks begin at 01:00.
    const struct {
        const char *low;
        const char *high;
        Labels expected;
    } cases[] = {
        {"2024-03-04 00:30",
         "2024-03-04 05:00",
         {"03-04 01:00", "03-04 02:00", "03-04 03:00", "03-04 04:00", "03-04 05:00"}},
        {"2024-03-04",
         "2024-03-05",
         {"03-04 00:00", "03-04 06:00", "03-04 12:00", "03-04 18:00", "03-05 00:00"}},
        {"2024-03-03 12:00",
         "2024-03-08",
         {"2024-03-04", "2024-03-05", "2024-03-06", "2024-03-07", "2024-03-08"}},
        // Weeks from a Monday (2024-03-04 is one).
        {"2024-03-03 12:00",
         "2024-04-01",
         {"2024-03-04", "2024-03-11", "2024-03-18", "2024-03-25", "2024-04-01"}},
        {"2024-01-15", "2024-06-20", {"2024-02", "2024-03", "2024-04", "2024-05", "2024-06"}},
        {"2023-12-01", "2025-01-01", {"2024-01", "2024-04", "2024-07", "2024-10", "2025-01"}},
        {"2019-06-01", "2031-01-01", {"2020", "2022", "2024", "2026", "2028", "2030"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(labels(time_ticks(at(c.low), at(c.high))), c.expected)
            << c.low << " to " << c.high;
    }
}

} // namespace
} // namespace zeptrend
