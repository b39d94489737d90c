// Trends in time, end to end: a plain table of time-stamped measurements,
// three an hour for two weeks from Monday 2024-03-04, imported into hourly
// subgroups with keys in minutes since 1970, then daily, weekly and monthly
// trends by date, against the means of the table's own values.
#include "run_tool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>

namespace {

using nlohmann::json;

// Checks the trend command on time keys against means that the test computes itself. SetUp writes
// 336 hours of three values to a CSV file and imports it into a store in a folder named after the
// running test; trend() then runs the tool on that store and hands back its output. The CSV file
// and mean_of_hours() both draw on value_at(), so the input and the expected results change
// together. Hours count from 0 at 2024-03-04T00:00, and the expected intervals are half-open: the
// end of one is the start of the next.
constexpr int hours = 14 * 24;
constexpr int per_hour = 3; // at :00, :20 and :40

// Multiples of 1/4, so that the test's sums are exact.
double value_at(int hour, int position) { return 100.0 + 0.25 * ((hour * 7 + position * 3) % 11); }

// The mean of the values of the hours [first, first + count).
double mean_of_hours(int first, int count)
{
    // Multiples of 1/4 add up here without rounding, so the division at the end is the one step
    // that can round. For hour 25 the terms are 102.5, 100.5 and 101.25, which gives 304.25 / 3,
    // about 101.4167.
    double sum = 0.0;
    for (int h = first; h < first + count; ++h) {
        for (int p = 0; p < per_hour; ++p) {
            sum += value_at(h, p);
        }
    }
    // A count of 0 would give 0.0 / 0, a NaN that fails whatever comparison it enters.
    return sum / (count * per_hour);
}

// The day counts from 0 for 4 March and is added to the day of the month without a carry, so the
// table has to end within March. Day 13, hour 23, minute 40 gives the last row, 2024-03-17 23:40.
std::string time_stamp(int day, int hour, int minute)
{
    char text[32];
    std::snprintf(text, sizeof text, "2024-03-%02d %02d:%02d", 4 + day, hour, minute);
    return text;
}

// The store's form of the start of hour `hour` of the table.
std::string stored_hour(int hour)
{
    // One past the last hour is a valid argument: hour 336 is 14 days and 0 hours, so
    // 2024-03-18T00:00:00, the end of the last interval.
    char text[32];
    std::snprintf(text, sizeof text, "2024-03-%02dT%02d:00:00", 4 + hour / 24, hour % 24);
    return text;
}

class DatedTrend : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        const std::string table = folder + "/weights.csv";
        std::ofstream out(table);
        out << "time,weight\n";
        for (int h = 0; h < hours; ++h) {
            for (int p = 0; p < per_hour; ++p) {
                // A stream writes six significant digits by default, enough for values from 100 to
                // 102.5 in steps of 0.25, so the file holds them exactly.
                out << time_stamp(h / 24, h % 24, 20 * p) << ',' << value_at(h, p) << '\n';
            }
        }
        // Closing flushes the buffer; the tool is another process and would otherwise read a table
        // cut short.
        out.close();
        store = folder + "/weights.db";
        const ToolRun run =
            run_tool({"import", "--store", store, "--table", table, "--time", "time", "--values",
                      "weight", "--subgroup-every", "1h", "--lower-limit", "98", "--upper-limit",
                      "105", "--target", "101"});
        // A fatal failure in SetUp keeps the test's body from running on a store that was not
        // filled.
        ASSERT_EQ(run.exit_code, 0) << run.err;
    }

    // EXPECT and not ASSERT, because ASSERT returns without a value and this method returns the
    // run.
    ToolRun trend(const std::vector<std::string> &more)
    {
        std::vector<std::string> arguments{"trend", "--store", store, "--characteristic", "weight"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        ToolRun run = run_tool(arguments);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        return run;
    }

    std::string folder;
    std::string store;
};

TEST_F(DatedTrend, DailyAndWeeklyMeansByDateInJson)
{
    // The counts follow from the 336 hours: 336 / 24 = 14, 336 / 168 = 2 and 336 / 8 = 42. There
    // is no --to, so the trend has to stop by itself where the data end.
    const struct {
        const char *every;
        int hours_each;
        std::size_t elements;
    } cases[] = {{"1d", 24, 14}, {"1w", 168, 2}, {"8h", 8, 42}};
    for (const auto &c : cases) {
        const ToolRun run = trend({"--statistic", "mean", "--every", c.every, "--from",
                                   "2024-03-04", "--format", "json"});
        const json elements = json::parse(run.out)["elements"];
        ASSERT_EQ(elements.size(), c.elements) << c.every;
        for (std::size_t i = 0; i < c.elements; ++i) {
            // For 8h and i = 4 the interval covers the hours 32 to 40, from 2024-03-05T08:00:00 to
            // 2024-03-05T16:00:00.
            const int first_hour = static_cast<int>(i) * c.hours_each;
            const int last_hour = first_hour + c.hours_each;
            const json &e = elements[i];
            EXPECT_EQ(e["start_time"], stored_hour(first_hour)) << c.every << " " << i + 1;
            EXPECT_EQ(e["end_time"], stored_hour(last_hour)) << c.every << " " << i + 1;
            // Minutes since 1970: 2024-03-04T00:00Z is minute 28 491 840.
            EXPECT_EQ(e["start"], 28491840 + first_hour * 60);
            // The count is of single values, not of hourly subgroups: 72 for a day, 504 for a
            // week.
            EXPECT_EQ(e["count"], c.hours_each * per_hour);
            EXPECT_NEAR(e["result"].get<double>(), mean_of_hours(first_hour, c.hours_each), 1e-12)
                << c.every << " element " << i + 1;
        }
    }
}

TEST_F(DatedTrend, TableAndChartShowDates)
{
    const std::string chart = folder + "/daily.svg";
    const ToolRun run = trend({"--statistic", "mean", "--every", "1d", "--from", "2024-03-04",
                               "--to", "2024-03-11", "--format", "table", "--plot", chart});
    EXPECT_NE(run.out.find("From                 To"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("2024-03-10T00:00:00  2024-03-11T00:00:00"), std::string::npos)
        << run.out;
    // The data run on to 17 March, so an interval past --to would show 2024-03-12 as its end.
    EXPECT_EQ(run.out.find("2024-03-12"), std::string::npos) << "up to --to only\n" << run.out;
    const std::string svg = read_file(chart);
    EXPECT_NE(svg.find(">interval start (UTC)</text>"), std::string::npos);
    // The tags around the date make it a whole label, so a date inside a longer text does not
    // count as a tick.
    for (const char *day : {">2024-03-04</text>", ">2024-03-06</text>", ">2024-03-10</text>"}) {
        EXPECT_NE(svg.find(day), std::string::npos) << day << " is no tick of\n" << svg;
    }
    // The control limits are computed, so their labels are matched up to the number; the
    // specification limits and the target are the ones SetUp gave to the import. The leading >
    // keeps CL from matching within UCL or LCL.
    for (const char *line :
         {">CL ", ">UCL ", ">LCL ", ">USL 105</text>", ">LSL 98</text>", ">Target 101</text>"}) {
        EXPECT_NE(svg.find(line), std::string::npos) << line;
    }
}

TEST_F(DatedTrend, CalendarMonthsAndSubgroupsWithTheirTimes)
{
    const json month = json::parse(trend({"--statistic", "mean", "--every", "1mo", "--from",
                                          "2024-03-01", "--to", "2024-05-01", "--format", "json"})
                                       .out)["elements"];
    ASSERT_EQ(month.size(), 1u) << "April has no data: the trend ends with March";
    // The bounds are those of the calendar month, although the first value is of 4 March.
    EXPECT_EQ(month[0]["start_time"], "2024-03-01T00:00:00");
    EXPECT_EQ(month[0]["end_time"], "2024-04-01T00:00:00");
    EXPECT_EQ(month[0]["count"], hours * per_hour);
    EXPECT_NEAR(month[0]["result"].get<double>(), mean_of_hours(0, hours), 1e-12);

    // February holds no subgroup: its request makes no result, and the
    // summary's range is March's alone.
    const json summary = json::parse(trend({"--statistic", "mean", "--every", "1mo", "--from",
                                            "2024-02-01", "--to", "2024-04-01", "--format", "json"})
                                         .out)["summary"];
    EXPECT_EQ(summary["elements_with_result"], 1);
    EXPECT_NEAR(summary["minimum"].get<double>(), mean_of_hours(0, hours), 1e-12);
    EXPECT_NEAR(summary["maximum"].get<double>(), mean_of_hours(0, hours), 1e-12);

    // Without --from the intervals count subgroups from the first one. Index 25 lies past
    // midnight, at 2024-03-05T01:00:00, so the day has to change too.
    const json subgroups = json::parse(
        trend({"--statistic", "subgroup-means", "--intervals", "30", "--format", "json"})
            .out)["elements"];
    ASSERT_EQ(subgroups.size(), 30u);
    EXPECT_EQ(subgroups[25]["recorded_at"], stored_hour(25));
    EXPECT_NEAR(subgroups[25]["result"].get<double>(), mean_of_hours(25, 1), 1e-12);
}

} // namespace
