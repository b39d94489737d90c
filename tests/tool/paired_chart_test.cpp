// zeptrend trend --chart through the program: the piston rings' X-bar-R and
// X-bar-S charts against R's figures (tests/spc/data/chart_figures.txt), a
// baseline, the fields of each element, and the refusals.
#include "run_tool.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zeptrend {
namespace {

using json = nlohmann::json;

// The first number of each line of R's figures.
std::map<std::string, double> r_figures()
{
    std::ifstream in(data_file("../../spc/data/chart_figures.txt"));
    std::map<std::string, double> figures;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        std::string first;
        fields >> name >> first;
        if (first != "NA") {
            figures[name] = std::stod(first);
        }
    }
    return figures;
}

class PistonRingCharts : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        store = folder + "/rings.db";
        ASSERT_EQ(
            run_tool({"import", "--store", store, data_file("piston_rings/piston_rings.csv")})
                .exit_code,
            0);
    }

    ToolRun trend(const std::vector<std::string> &more)
    {
        std::vector<std::string> arguments{"trend",        "--store",   store,
                                           "--characteristic", "ring_diameter", "--statistic",
                                           "subgroup-means", "--intervals", "25",
                                           "--format",     "json"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return run_tool(arguments);
    }

    std::string folder;
    std::string store;
};

void expect_agrees(double actual, double expected, const std::string &what)
{
    EXPECT_NEAR(actual, expected, 1e-12 * std::fabs(expected)) << what;
}

TEST_F(PistonRingCharts, XbarRAndXbarSAgreeWithR)
{
    const auto r = r_figures();
    for (const std::string chart : {"r", "s"}) {
        const ToolRun run = trend({"--chart", "xbar-" + chart, "--plot", folder + "/c.svg"});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const json report = json::parse(run.out);
        const std::string p = "piston_" + chart;
        expect_agrees(report["summary"]["chart_sigma"], r.at(p + "_sigma"), p);
        EXPECT_EQ(report["summary"]["subgroup_size"], "n = 5");
        for (const json &element : report["elements"]) {
            const std::string what = p + " element " + element["element"].dump();
            expect_agrees(element["cl"], r.at(p + "_centre"), what);
            expect_agrees(element["lcl"], r.at(p + "_location_lcl"), what);
            expect_agrees(element["ucl"], r.at(p + "_location_ucl"), what);
            expect_agrees(element[chart + "_cl"], r.at(p + "_cl"), what);
            expect_agrees(element[chart + "_ucl"], r.at(p + "_ucl"), what);
            EXPECT_EQ(element[chart + "_lcl"], 0.0) << what;
            EXPECT_TRUE(element["signals"].is_array()) << what;
            EXPECT_TRUE(element.contains("beyond_limits")) << what;
        }
        std::ifstream svg(folder + "/c.svg");
        const std::string drawn((std::istreambuf_iterator<char>(svg)), {});
        EXPECT_NE(drawn.find("(n = 5, sigma from " + std::string(chart == "r" ? "R" : "S") +
                             "-bar"),
                  std::string::npos);
        EXPECT_NE(drawn.find(chart == "r" ? ">R chart<" : ">S chart<"), std::string::npos)
            << "the dispersion panel below";
        EXPECT_EQ(drawn.find(">USL "), std::string::npos) << "no specification limits on means";
    }
}

TEST_F(PistonRingCharts, LimitsFromABaselineHoldAfterIt)
{
    const ToolRun all = trend({"--chart", "xbar-r", "--limits-to", "25"});
    const ToolRun first = trend({"--chart", "xbar-r", "--limits-from", "1", "--limits-to", "10"});
    ASSERT_EQ(first.exit_code, 0) << first.err;
    const json report = json::parse(first.out);
    EXPECT_EQ(report["summary"]["baseline_last"], 10);
    // R-bar of the first ten samples, as the R chart's centre everywhere.
    double range_sum = 0.0;
    for (std::size_t i = 0; i < 10; ++i) {
        range_sum += report["elements"][i]["r"].get<double>();
    }
    for (const json &element : report["elements"]) {
        expect_agrees(element["r_cl"], range_sum / 10.0, "element " + element["element"].dump());
    }
    EXPECT_NE(json::parse(all.out)["elements"][0]["r_cl"], report["elements"][0]["r_cl"]);
}

TEST_F(PistonRingCharts, RefusesChartsTheStatisticCannotGive)
{
    for (const std::vector<std::string> &wrong :
         {std::vector<std::string>{"--chart", "i-mr"}, {"--chart", "p"}, {"--chart", "xbar"},
          {"--rules", "9"}, {"--limits-from", "26"}, {"--limits-from", "yesterday"}}) {
        const ToolRun run = trend(wrong);
        EXPECT_EQ(run.exit_code, 2) << wrong[0] << " " << wrong[1] << ": " << run.err;
    }
}

TEST_F(PistonRingCharts, WithoutChartOptionsTheReportIsAsBefore)
{
    const json report = json::parse(trend({}).out);
    EXPECT_FALSE(report["elements"][0].contains("signals"));
    EXPECT_FALSE(report["elements"][0].contains("cl"));
    EXPECT_FALSE(report["summary"].contains("chart"));
}

} // namespace
} // namespace zeptrend
