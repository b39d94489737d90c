// zeptrend trend over stored measurements far from zero, through the real
// database and capability libraries: the standard deviation, Cp and Cpk of
// every interval against their exact values (tests/library/offset_reference.h).
#include "offset_reference.h"
#include "run_tool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

// The shortest text that reads back as the same double.
std::string exact_text(double value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// The data set as a store's CSV: subgroups of 5 values with the interval
// keys 0, 1, 2 and so on, every accepted value counted once, the
// specification limits of the set and no value filter.
std::string store_csv(const OffsetDataSet &data)
{
    std::string csv = "characteristic,1," + std::string(data.name) + "," + data.unit + ",,," +
                      exact_text(data.upper_limit) + "," + exact_text(data.lower_limit) +
                      ",\ndefinition,1,1,measured\n";
    const auto per_subgroup = static_cast<size_t>(offset_values_per_subgroup);
    for (size_t v = 0; v < data.values.size(); ++v) {
        const std::string subgroup = std::to_string(v / per_subgroup + 1);
        if (v % per_subgroup == 0) {
            csv += "subgroup," + subgroup + ",1,1," + std::to_string(v / per_subgroup) + ",5," +
                   "2024-01-01T00:00:00\n";
        }
        csv += "value," + subgroup + "," + std::to_string(v % per_subgroup + 1) + ",0," +
               exact_text(data.values[v]) + "\n";
    }
    return csv;
}

double ulp(double x)
{
    return std::nextafter(std::fabs(x), std::numeric_limits<double>::infinity()) - std::fabs(x);
}

class OffsetTrend : public ::testing::TestWithParam<OffsetDataSet> {
protected:
    // The results of every interval of the statistic's trend.
    std::vector<double> trend(const std::string &statistic)
    {
        const OffsetDataSet &data = GetParam();
        const std::string folder = scratch_folder(std::string("offset_") + data.name);
        const std::string csv_file = folder + "/" + data.name + ".csv";
        const std::string store = folder + "/" + data.name + ".db";
        std::ofstream(csv_file) << store_csv(data);
        std::filesystem::remove(store);
        EXPECT_EQ(run_tool({"import", "--store", store, csv_file}).exit_code, 0);
        const ToolRun run = run_tool({"trend", "--store", store, "--characteristic", data.name,
                                      "--statistic", statistic, "--start", "0", "--width",
                                      std::to_string(offset_subgroups_per_interval), "--intervals",
                                      std::to_string(data.exact.size()), "--format", "json"});
        EXPECT_EQ(run.exit_code, 0) << run.err;
        const nlohmann::json report = nlohmann::json::parse(run.out);
        std::vector<double> results;
        for (const auto &element : report["elements"]) {
            results.push_back(element["result"].get<double>());
        }
        EXPECT_EQ(results.size(), data.exact.size());
        return results;
    }
};

// Cpk = min(U - m, m - L) / 3s can be no closer than the last digit of m
// allows against the difference: ulp(m) / (m - L) relative.
TEST_P(OffsetTrend, StandardDeviationCpAndCpkAreExactToTheirLastDigits)
{
    const OffsetDataSet &data = GetParam();
    const std::vector<double> sd = trend("sd");
    const std::vector<double> cp = trend("cp");
    const std::vector<double> cpk = trend("cpk");
    for (size_t g = 0; g < std::min(sd.size(), data.exact.size()); ++g) {
        const OffsetInterval &exact = data.exact[g];
        EXPECT_NEAR(sd[g], exact.std_dev, 1e-13 * exact.std_dev) << "interval " << g;
        EXPECT_NEAR(cp[g], exact.cp, 1e-13 * exact.cp) << "interval " << g;
        const double nearest_limit =
            std::min(data.upper_limit - exact.mean, exact.mean - data.lower_limit);
        const double cpk_tolerance = 1e-13 + 2 * ulp(exact.mean) / nearest_limit;
        EXPECT_NEAR(cpk[g], exact.cpk, cpk_tolerance * exact.cpk) << "interval " << g;
    }
}

INSTANTIATE_TEST_SUITE_P(FarFromZero, OffsetTrend, ::testing::ValuesIn(offset_data_sets),
                         [](const auto &param_info) { return std::string(param_info.param.name); });

} // namespace
