// Trends whose requests reach the limits of the 32-bit interval keys and of
// the 64-bit seconds behind them: periods near the 64-bit range, offsets of
// a start beyond 32 bits, interval ends far past the year 9999. Each is
// refused as bad usage or answered right, never wrapped.
#include "run_tool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using nlohmann::json;

struct LimitCase {
    const char *name;
    const char *table;               // time,x rows after the header
    std::vector<std::string> import; // after --time time --values x
    std::vector<std::string> trend;  // after --statistic mean
    int exit_code;
    std::string message;                // in standard error
    std::vector<std::string> starts;    // the elements' start keys, with exit 0
    std::vector<std::string> end_times; // and their end times, "" where none
};

const LimitCase limit_cases[] = {
    // The period's key width does not fit 32 bits: once cut to 32 bits and
    // the --to count wrapped by the rounding up.
    {"period_near_the_64_bit_range",
     "2024-03-04 00:00,1\n2024-03-04 01:00,2\n",
     {},
     {"--every", "153722867280912930min", "--from", "2024-03-04", "--intervals", "120"},
     2,
     "--every 153722867280912930min is wider than the interval keys reach",
     {},
     {}},
    {"period_near_the_64_bit_range_to_a_date",
     "2024-03-04 00:00,1\n2024-03-04 01:00,2\n",
     {},
     {"--every", "153722867280912930min", "--from", "2024-03-04", "--to", "2024-03-05"},
     2,
     "--every 153722867280912930min is wider than the interval keys reach",
     {},
     {}},
    {"widest_period_in_keys",
     "2024-03-04 00:00,1\n2024-03-04 01:00,2\n",
     {},
     {"--every", "2147483647min", "--from", "1970-01-01", "--intervals", "1"},
     0,
     "",
     {"0"},
     {"6053-01-23T02:07:00"}},
    // Seconds from 1909 and from 2024 in intervals of 10^9 keys from
    // -2*10^9: the fourth start is 3*10^9 keys from the first.
    {"offsets_beyond_32_bits",
     "1909-06-01 00:00,1\n2024-03-04 00:00,2\n",
     {"--key-unit", "second"},
     {"--start", "-2000000000", "--width", "1000000000", "--intervals", "4"},
     0,
     "",
     {"-2000000000", "-1000000000", "0", "1000000000"},
     {"1938-04-24T22:13:20", "1970-01-01T00:00:00", "2001-09-09T01:46:40", "2033-05-18T03:33:20"}},
    // Hours since 1970 up to key 2^31 - 1 end in the year 246953: no time
    // stamp, where the year had wrapped to -15191.
    {"end_beyond_the_year_9999",
     "2024-03-04 00:00,1\n",
     {"--key-unit", "hour"},
     {"--start", "0", "--width", "2147483647", "--intervals", "1"},
     0,
     "",
     {"0"},
     {""}},
};

class KeyLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(KeyLimits, AreRefusedOrAnsweredWithoutWrapping)
{
    const LimitCase &c = GetParam();
    const std::string folder = scratch_folder(std::string("key_limits_") + c.name);
    const std::string table = folder + "/table.csv";
    std::ofstream(table) << "time,x\n" << c.table;
    const std::string store = folder + "/store.db";
    std::vector<std::string> import{"import", "--store", store,      "--table", table,
                                    "--time", "time",    "--values", "x"};
    import.insert(import.end(), c.import.begin(), c.import.end());
    const ToolRun imported = run_tool(import);
    ASSERT_EQ(imported.exit_code, 0) << imported.err;

    std::vector<std::string> trend{"trend", "--store",     store,  "--characteristic",
                                   "x",     "--statistic", "mean", "--format",
                                   "json"};
    trend.insert(trend.end(), c.trend.begin(), c.trend.end());
    const ToolRun run = run_tool(trend);
    ASSERT_EQ(run.exit_code, c.exit_code) << run.err;
    if (c.exit_code != 0) {
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        return;
    }
    std::vector<std::string> starts;
    std::vector<std::string> end_times;
    const json document = json::parse(run.out);
    for (const json &element : document.at("elements")) {
        starts.push_back(element.at("start").dump());
        const json &end_time = element.at("end_time");
        end_times.push_back(end_time.is_string() ? end_time.get<std::string>() : end_time.dump());
    }
    EXPECT_EQ(starts, c.starts);
    EXPECT_EQ(end_times, c.end_times);
}

INSTANTIATE_TEST_SUITE_P(Trends, KeyLimits, ::testing::ValuesIn(limit_cases),
                         [](const auto &param_info) { return std::string(param_info.param.name); });

} // namespace
