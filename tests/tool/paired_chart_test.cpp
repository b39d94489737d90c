// zeptrend trend --chart through the program: the piston rings' X-bar-R and
// X-bar-S charts against R's figures (tests/spc/data/chart_figures.txt), a
// baseline, the fields of each element, the dispersion panel's signals on
// airquality's Ozone, and the refusals.
#include "figure_file.h"
#include "run_tool.h"
#include "svg_marks.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace zeptrend {
namespace {

using json = nlohmann::json;

const spc::testing::Figures &r_figures()
{
    static const spc::testing::Figures figures =
        spc::testing::read_figures(data_file("../../spc/data/chart_figures.txt"));
    return figures;
}

// The first number of R's figure `name`.
double first(const std::string &name) { return r_figures().at(name).front(); }

class PistonRingCharts : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        store = folder + "/rings.db";
        ASSERT_EQ(run_tool({"import", "--store", store, data_file("piston_rings/piston_rings.csv")})
                      .exit_code,
                  0);
    }

    ToolRun trend(const std::vector<std::string> &more)
    {
        std::vector<std::string> arguments{"trend",
                                           "--store",
                                           store,
                                           "--characteristic",
                                           "ring_diameter",
                                           "--statistic",
                                           "subgroup-means",
                                           "--intervals",
                                           "25",
                                           "--format",
                                           "json"};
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
    for (const std::string chart : {"r", "s"}) {
        const ToolRun run = trend({"--chart", "xbar-" + chart, "--plot", folder + "/c.svg"});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const json report = json::parse(run.out);
        const std::string p = "piston_" + chart;
        expect_agrees(report["summary"]["chart_sigma"], first(p + "_sigma"), p);
        EXPECT_EQ(report["summary"]["subgroup_size"], "n = 5");
        for (const json &element : report["elements"]) {
            const std::string what = p + " element " + element["element"].dump();
            expect_agrees(element["cl"], first(p + "_centre"), what);
            expect_agrees(element["lcl"], first(p + "_location_lcl"), what);
            expect_agrees(element["ucl"], first(p + "_location_ucl"), what);
            expect_agrees(element[chart + "_cl"], first(p + "_cl"), what);
            expect_agrees(element[chart + "_ucl"], first(p + "_ucl"), what);
            EXPECT_EQ(element[chart + "_lcl"], 0.0) << what;
            EXPECT_TRUE(element["signals"].is_array()) << what;
            EXPECT_TRUE(element.contains("beyond_limits")) << what;
        }
        std::ifstream svg(folder + "/c.svg");
        const std::string drawn((std::istreambuf_iterator<char>(svg)), {});
        EXPECT_NE(
            drawn.find("(n = 5, sigma from " + std::string(chart == "r" ? "R" : "S") + "-bar"),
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
    for (const std::vector<std::string> &wrong : {std::vector<std::string>{"--chart", "i-mr"},
                                                  {"--chart", "p"},
                                                  {"--chart", "xbar"},
                                                  {"--rules", "9"},
                                                  {"--limits-from", "26"},
                                                  {"--limits-from", "yesterday"}}) {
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

// The elements of a report without the column that names kept limits.
json elements_of(const ToolRun &run)
{
    json elements = json::parse(run.out)["elements"];
    for (json &element : elements) {
        element.erase("kept_limits");
    }
    return elements;
}

std::string limits_from(const ToolRun &run)
{
    return json::parse(run.out)["summary"].value("limits_from", "");
}

TEST_F(PistonRingCharts, KeptLimitsHoldForLaterTrendsUntilReplaced)
{
    const ToolRun before = trend({"--chart", "xbar-r"});
    const ToolRun before_s = trend({"--chart", "xbar-s"});
    const ToolRun first_ten = trend({"--chart", "xbar-r", "--limits-to", "10"});
    const ToolRun from_11 = trend({"--chart", "xbar-r", "--limits-from", "11"});
    ASSERT_EQ(first_ten.exit_code, 0) << first_ten.err;

    // Keeping them leaves the baseline's own report as it was.
    const ToolRun kept = trend({"--chart", "xbar-r", "--limits-to", "10", "--store-limits"});
    ASSERT_EQ(kept.exit_code, 0) << kept.err;
    EXPECT_EQ(elements_of(kept), elements_of(first_ten));
    EXPECT_NE(limits_from(kept).find("kept with ring_diameter as id 1"), std::string::npos)
        << limits_from(kept);

    // A later trend of the chart uses them for every element from the
    // baseline's start on, and says so.
    const ToolRun later = trend({"--chart", "xbar-r"});
    EXPECT_EQ(elements_of(later), elements_of(first_ten));
    EXPECT_EQ(json::parse(later.out)["elements"][24]["kept_limits"], 1);
    EXPECT_NE(limits_from(later).find("elements 1 to 25: limits kept "), std::string::npos)
        << limits_from(later);
    EXPECT_NE(later.err.find("limits kept"), std::string::npos) << later.err;

    // --recompute computes them from the trend as before they were kept.
    const ToolRun recomputed = trend({"--chart", "xbar-r", "--recompute"});
    EXPECT_EQ(elements_of(recomputed), elements_of(before));
    EXPECT_FALSE(json::parse(recomputed.out)["elements"][0].contains("kept_limits"));
    EXPECT_NE(limits_from(recomputed).find("not used"), std::string::npos);
    // Another chart has limits of its own.
    EXPECT_EQ(trend({"--chart", "xbar-s"}).out, before_s.out);

    // A new baseline's limits replace them from its start on; the earlier
    // ones still hold before it.
    ASSERT_EQ(trend({"--chart", "xbar-r", "--limits-from", "11", "--store-limits"}).exit_code, 0);
    const json replaced = elements_of(trend({"--chart", "xbar-r"}));
    const json old = elements_of(first_ten);
    const json renewed = elements_of(from_11);
    for (std::size_t i = 0; i < 25; ++i) {
        const json &expected = i < 10 ? old[i] : renewed[i];
        for (const char *field : {"cl", "lcl", "ucl", "r_cl", "r_ucl", "signals"}) {
            EXPECT_EQ(replaced[i][field], expected[field]) << "element " << i + 1 << " " << field;
        }
    }
    // Both kept, with what they came from.
    const ToolRun history = run_tool({"list", "--store", store, "--history", "--format", "json"});
    ASSERT_EQ(history.exit_code, 0) << history.err;
    const json kept_limits = json::parse(history.out)["chart_limits"];
    ASSERT_EQ(kept_limits.size(), 2u) << history.out;
    EXPECT_EQ(kept_limits[0]["chart"], "xbar-r");
    EXPECT_EQ(kept_limits[0]["from"], "2024-01-01T00:00:00");
    EXPECT_EQ(kept_limits[0]["baseline_elements"], 10);
    EXPECT_EQ(kept_limits[1]["from"], "2024-01-01T10:00:00");
    EXPECT_EQ(kept_limits[1]["baseline_elements"], 15);
    expect_agrees(kept_limits[1]["centre"], json::parse(from_11.out)["summary"]["chart_centre"],
                  "the second baseline's centre");
}

TEST_F(PistonRingCharts, KeptLimitsOfTheStatisticsOwnChart)
{
    const ToolRun first_ten = trend({"--limits-to", "10"});
    ASSERT_EQ(trend({"--limits-to", "10", "--store-limits"}).exit_code, 0);
    const ToolRun later = trend({});
    ASSERT_EQ(later.exit_code, 0) << later.err;
    EXPECT_EQ(elements_of(later), elements_of(first_ten));
    // --recompute gives the report without chart options.
    EXPECT_FALSE(json::parse(trend({"--recompute"}).out)["elements"][0].contains("cl"));
    // EWMA and CUSUM keep none.
    EXPECT_EQ(trend({"--chart", "ewma", "--store-limits"}).exit_code, 2);
}

// airquality's Ozone in runs of 5 rows, its missing values left out: the
// subgroups of R's figures that hold a value, in order.
class OzoneCharts : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        store = folder + "/ozone.db";
        const ToolRun run =
            run_tool({"import", "--store", store, "--table", data_file("tables/airquality.csv"),
                      "--values", "Ozone", "--subgroup-size", "5"});
        ASSERT_EQ(run.exit_code, 0) << run.err;
    }

    ToolRun trend(const std::string &statistic, const std::string &chart,
                  const std::vector<std::string> &more)
    {
        std::vector<std::string> arguments{"trend", "--store",     store,     "--characteristic",
                                           "Ozone", "--statistic", statistic, "--chart",
                                           chart};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return run_tool(arguments);
    }

    std::string folder;
    std::string store;
};

// The indices of R's figure `counts` whose count is not 0.
std::vector<std::size_t> holding_values(const std::string &counts)
{
    std::vector<std::size_t> held;
    const std::vector<double> &n = r_figures().at(counts);
    for (std::size_t i = 0; i < n.size(); ++i) {
        if (n[i] > 0) {
            held.push_back(i);
        }
    }
    return held;
}

// The dispersion panel's signals (rule 1 about its own limits) are the
// fields r_signals, s_signals and mr_signals beside those limits, a sorted
// list as signals is, none where the panel has no point; each flag as R's
// statistic and limit of that element say. Ozone's largest range and
// standard deviation lie above their limits by 3 % and 0.4 %, five of its
// moving ranges above theirs.
TEST_F(OzoneCharts, DispersionSignalsAreFieldsBesideTheirLimits)
{
    const struct {
        const char *statistic;
        const char *chart;
        std::string field;
        const char *dispersion; // R's figure of the statistic
        const char *limits;     // R's prefix of its limits
        const char *counts;     // R's counts, "" for one value each
        std::size_t signalling;
    } cases[] = {
        {"subgroup-means", "xbar-r", "r", "ozone_range", "ozone_r", "ozone_n", 1},
        {"subgroup-means", "xbar-s", "s", "ozone_sd", "ozone_s", "ozone_n", 1},
        {"individuals", "i-mr", "mr", "ozone_values_mr", "ozone_values_mr", "", 5},
    };
    for (const auto &c : cases) {
        const ToolRun run = trend(c.statistic, c.chart,
                                  {"--format", "json", "--plot", folder + "/" + c.field + ".svg"});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const json elements = json::parse(run.out)["elements"];
        const std::vector<double> &dispersion = r_figures().at(c.dispersion);
        const std::vector<double> &ucl = r_figures().at(std::string(c.limits) + "_ucl");
        std::vector<std::size_t> r_element(dispersion.size());
        std::iota(r_element.begin(), r_element.end(), 0);
        if (*c.counts != '\0') {
            r_element = holding_values(c.counts);
        }
        ASSERT_EQ(elements.size(), r_element.size()) << c.chart;
        std::size_t signalling = 0;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const json &element = elements[i];
            const std::size_t k = r_element[i];
            const std::string what = std::string(c.chart) + " element " + std::to_string(i + 1);
            if (std::isnan(dispersion[k])) {
                EXPECT_TRUE(element[c.field].is_null()) << what;
                EXPECT_TRUE(element[c.field + "_signals"].is_null()) << what;
                continue;
            }
            const double limit = ucl.size() == 1 ? ucl[0] : ucl[k];
            expect_agrees(element[c.field], dispersion[k], what);
            expect_agrees(element[c.field + "_ucl"], limit, what);
            EXPECT_EQ(element[c.field + "_lcl"], 0.0) << what;
            const json expected = dispersion[k] > limit ? json::array({1}) : json::array();
            EXPECT_EQ(element[c.field + "_signals"], expected) << what;
            signalling += expected.empty() ? 0U : 1U;
        }
        EXPECT_EQ(signalling, c.signalling) << c.chart;
        // The panel below marks them as the panel above marks its own.
        const std::string svg = read_file(folder + "/" + c.field + ".svg");
        EXPECT_EQ(occurrences(group(svg, "signal", 1), "<circle "), signalling) << c.chart;
    }
}

// In CSV the column follows the dispersion's limits and reads as signals
// does: the element whose mean and range both lie beyond their limits.
TEST_F(OzoneCharts, DispersionSignalsInCsvReadAsTheSignals)
{
    const ToolRun run = trend("subgroup-means", "xbar-r", {"--format", "csv"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::istringstream lines(run.out);
    std::string header;
    std::getline(lines, header);
    EXPECT_NE(header.find(",r,r_cl,r_lcl,r_ucl,r_signals"), std::string::npos) << header;
    std::vector<std::string> columns;
    std::istringstream names(header);
    for (std::string name; std::getline(names, name, ',');) {
        columns.push_back(name);
    }
    const auto column = [&](const std::string &name) {
        return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), name) -
                                        columns.begin());
    };
    // R's subgroup 24, the 23rd that holds values.
    std::string row;
    for (int i = 0; i < 23; ++i) {
        std::getline(lines, row);
    }
    std::vector<std::string> cells;
    std::istringstream fields(row);
    for (std::string cell; std::getline(fields, cell, ',');) {
        cells.push_back(cell);
    }
    ASSERT_GT(cells.size(), column("r_signals")) << row;
    EXPECT_EQ(cells[column("signals")], "1") << row;
    EXPECT_EQ(cells[column("r_signals")], "1") << row;
    EXPECT_EQ(cells[column("r")], "123") << row;
}

} // namespace
} // namespace zeptrend
