// Control charts of zeptrend trend on Michelson's 1879 measurements of the
// speed of light (data/michelson: 20 subgroups of 5), against the figures
// that R computed from the same data (figures.txt, made by control_figures.R),
// and the lines of the charts, read from the SVG's elements.
#include "run_tool.h"
#include "svg_marks.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using nlohmann::json;

// The figures of a file of lines "name value"; lines starting with # say
// where they come from.
std::map<std::string, double> reference_figures(const std::string &file)
{
    std::map<std::string, double> figures;
    std::istringstream lines(read_file(data_file(file)));
    std::string name;
    std::string value;
    while (lines >> name && std::getline(lines >> std::ws, value)) {
        if (name.front() != '#') {
            figures[name] = std::strtod(value.c_str(), nullptr);
        }
    }
    return figures;
}

// The JSON report of a trend of `characteristic` with the options `more`.
json trend_report(const std::string &store, const std::string &characteristic,
                  const std::vector<std::string> &more)
{
    std::vector<std::string> arguments{"trend",        "--store",  store, "--characteristic",
                                       characteristic, "--format", "json"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    const ToolRun run = run_tool(arguments);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return json::parse(run.out);
}

class MichelsonChart : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        store = folder + "/michelson.db";
        const ToolRun run =
            run_tool({"import", "--store", store, data_file("michelson/michelson.csv")});
        ASSERT_EQ(run.exit_code, 0) << run.err;
    }

    json trend(const std::vector<std::string> &more)
    {
        return trend_report(store, "light_speed", more);
    }

    const std::map<std::string, double> figures = reference_figures("michelson/figures.txt");
    std::string folder;
    std::string store;
};

constexpr double tolerance = 1e-11; // relative

void expect_near(double actual, double expected, const std::string &what)
{
    EXPECT_NEAR(actual, expected, std::abs(expected) * tolerance) << what;
}

TEST_F(MichelsonChart, MeansOfSubgroupsAndOfPairsOfThemHaveTheLimitsOfTheirCounts)
{
    const struct {
        const char *width;
        const char *intervals;
        const char *ucl;
        const char *lcl;
    } cases[] = {{"1", "20", "ucl_n5", "lcl_n5"}, {"2", "10", "ucl_n10", "lcl_n10"}};
    for (const auto &c : cases) {
        const json report = trend({"--statistic", "mean", "--start", "0", "--width", c.width,
                                   "--intervals", c.intervals});
        const std::string label = std::string("width ") + c.width;
        expect_near(report["summary"]["centre_line"], figures.at("grand_mean"), label);
        expect_near(report["summary"]["sigma"], figures.at("sigma_pooled"), label);
        for (const json &element : report["elements"]) {
            expect_near(element["ucl"], figures.at(c.ucl), label);
            expect_near(element["lcl"], figures.at(c.lcl), label);
        }
    }
    const json subgroups =
        trend({"--statistic", "mean", "--start", "0", "--width", "1", "--intervals", "20"});
    std::string beyond;
    for (const json &element : subgroups["elements"]) {
        if (element["beyond_limits"].get<bool>()) {
            beyond += (beyond.empty() ? "" : " ") + element["element"].dump();
        }
    }
    EXPECT_EQ(beyond, "14") << "R: subgroups_beyond_limits_n5";
}

TEST_F(MichelsonChart, SubgroupMeansAndIndividualValues)
{
    const json means = trend({"--statistic", "subgroup-means", "--intervals", "20"});
    expect_near(means["summary"]["sigma"], figures.at("sigma_pooled"), "subgroup-means");
    expect_near(means["elements"][13]["lcl"], figures.at("lcl_n5"), "subgroup-means");
    EXPECT_EQ(means["elements"][13]["subgroup"], 14);
    EXPECT_EQ(means["elements"][13]["beyond_limits"], true);

    const json values = trend({"--statistic", "individuals", "--intervals", "100"});
    expect_near(values["summary"]["sigma"], figures.at("sigma_moving_range"), "individuals");
    expect_near(values["summary"]["centre_line"], figures.at("grand_mean"), "individuals");
    expect_near(values["elements"][99]["ucl"], figures.at("ucl_individuals"), "individuals");
    expect_near(values["elements"][0]["lcl"], figures.at("lcl_individuals"), "individuals");
    EXPECT_EQ(values["elements"][99]["subgroup"], 20);
    EXPECT_EQ(values["elements"][99]["recorded_at"], "2024-01-01T19:00:00");
}

TEST_F(MichelsonChart, TheChartDrawsCentreLineLimitsTargetAndSignals)
{
    const std::string chart = folder + "/means.svg";
    trend({"--statistic", "mean", "--start", "0", "--width", "1", "--intervals", "20", "--plot",
           chart});
    const std::string svg = read_file(chart);
    EXPECT_EQ(occurrences(group(svg, "centre-line"), "<line "), 1u);
    EXPECT_EQ(occurrences(group(svg, "control-limit", 0), "<polyline "), 1u) << "UCL";
    EXPECT_EQ(occurrences(group(svg, "control-limit", 1), "<polyline "), 1u) << "LCL";
    EXPECT_EQ(occurrences(group(svg, "target"), "<line "), 1u);
    EXPECT_EQ(group(svg, "specification-limit"), "") << "the characteristic has no limits";
    EXPECT_EQ(occurrences(group(svg, "signal"), "<circle "), 1u) << "subgroup 14";
    EXPECT_EQ(occurrences(group(svg, "data", 1), "<circle "), 20u) << "the line, then its points";
    for (const char *label : {">CL 852.4</text>", ">UCL 946.093</text>", ">LCL 758.707</text>",
                              ">Target 792.458</text>"}) {
        EXPECT_EQ(occurrences(svg, label), 1u) << label;
    }
    // The axis hugs the limits: no tick below 700 or above 1000.
    EXPECT_EQ(occurrences(svg, ">700</text>"), 0u);
    EXPECT_EQ(occurrences(svg, ">1000</text>"), 0u);
}

// The chart of means of the piston rings of Montgomery's chapter 6 against
// the figures printed there (piston_rings/published.txt). The sum of the
// subgroups' means as the book prints them, and that of their standard
// deviations, show that the committed data are the book's. The book forms its limits
// from the grand mean and the average standard deviation rounded to three
// and four decimals, the tool from the pooled standard deviation over c4:
// they agree within a unit of the book's last decimal.
TEST(PistonRings, TheLimitsOfTheMeansAreThoseOfTheBook)
{
    const std::string folder = scratch_folder("piston_rings");
    const std::string store = folder + "/rings.db";
    ASSERT_EQ(run_tool({"import", "--store", store, data_file("piston_rings/piston_rings.csv")})
                  .exit_code,
              0);
    const std::map<std::string, double> book = reference_figures("piston_rings/published.txt");
    const auto per_subgroup = [&](const char *statistic) {
        return trend_report(
            store, "ring_diameter",
            {"--statistic", statistic, "--start", "0", "--width", "1", "--intervals", "25"});
    };
    // The sum of the results, each rounded to a multiple of `unit` first
    // when it is positive.
    const auto sum_of_results = [](const json &report, double unit) {
        double sum = 0.0;
        for (const json &element : report["elements"]) {
            const double result = element["result"];
            sum += unit > 0.0 ? std::round(result / unit) * unit : result;
        }
        return sum;
    };
    const json report = per_subgroup("mean");
    EXPECT_NEAR(sum_of_results(report, 0.001), book.at("sum_of_subgroup_means"), 1e-9);
    EXPECT_NEAR(sum_of_results(per_subgroup("sd"), 0.0), book.at("sum_of_standard_deviations"),
                0.00005);

    EXPECT_NEAR(report["summary"]["centre_line"], book.at("grand_mean"), 0.0005);
    const json &means = report["elements"];
    ASSERT_EQ(means.size(), 25u);
    for (const json &element : means) {
        EXPECT_NEAR(element["ucl"], book.at("ucl"), 0.001) << element["element"];
        EXPECT_NEAR(element["lcl"], book.at("lcl"), 0.001) << element["element"];
        EXPECT_EQ(element["beyond_limits"], false) << element["element"];
    }
}

// Limits from more subgroups and values than the tool reads from the store
// at once: subgroup i holds 9 + i % 7 and 11 + i % 7, every third also a 500
// that the value filter leaves out, so each pair lies 1 on either side of
// its mean and the pooled s is sqrt(2) exactly; a value taken into the wrong
// subgroup at the edge of a block would change it.
TEST(TrendChart, LimitsOfAStoreReadInBlocks)
{
    const std::string folder = scratch_folder("trend_limits_in_blocks");
    const std::string csv = folder + "/blocks.csv";
    const std::string store = folder + "/blocks.db";
    constexpr int subgroups = 9000;
    {
        std::ofstream out(csv);
        out << "characteristic,1,blocks,mm,100,,,,\ndefinition,1,1,each\n";
        for (int i = 1; i <= subgroups; ++i) {
            const int minute = i - 1;
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "2024-01-%02dT%02d:%02d:00", 1 + minute / 1440,
                          minute / 60 % 24, minute % 60);
            out << "subgroup," << i << ",blocks,1," << minute << ",2," << stamp << "\n"
                << "value," << i << ",1,0," << 9 + i % 7 << "\n"
                << "value," << i << ",2,0," << 11 + i % 7 << "\n";
            if (i % 3 == 0) {
                out << "value," << i << ",3,0,500\n";
            }
        }
    }
    ASSERT_EQ(run_tool({"import", "--store", store, csv}).exit_code, 0);
    // The limits of the means of intervals that hold only some of the
    // subgroups come from those subgroups alone.
    const struct {
        std::vector<std::string> options;
        int first_subgroup;
        int last_subgroup;
        std::size_t last_element;
    } cases[] = {{{"--statistic", "mean", "--start", "0", "--width", "9", "--intervals", "1000"},
                  1,
                  subgroups,
                  999},
                 {{"--statistic", "mean", "--start", "900", "--width", "9", "--intervals", "100"},
                  901,
                  1800,
                  99},
                 {{"--statistic", "subgroup-means", "--intervals", "9000"}, 1, subgroups, 8999}};
    for (const auto &c : cases) {
        const std::string label =
            c.options[1] + " from key " + std::to_string(c.first_subgroup - 1);
        // c4(m) from the gamma function, m = d + 1 with d the pairs' 1 each.
        const double m = c.last_subgroup - c.first_subgroup + 2.0;
        const double c4 = std::sqrt(2.0 / (m - 1.0)) *
                          std::exp(std::lgamma(m / 2.0) - std::lgamma((m - 1.0) / 2.0));
        const double sigma = std::sqrt(2.0) / c4;
        double sum = 0.0;
        for (int i = c.first_subgroup; i <= c.last_subgroup; ++i) {
            sum += 2.0 * (10 + i % 7);
        }
        const double grand_mean = sum / (2.0 * (m - 1.0));
        std::vector<std::string> arguments{"trend",  "--store",  store, "--characteristic",
                                           "blocks", "--format", "json"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolRun run = run_tool(arguments);
        ASSERT_EQ(run.exit_code, 0) << label << ": " << run.err;
        const json report = json::parse(run.out);
        EXPECT_NEAR(report["summary"]["sigma"], sigma, sigma * 1e-9) << label;
        EXPECT_NEAR(report["summary"]["centre_line"], grand_mean, grand_mean * 1e-12) << label;
        EXPECT_EQ(report["elements"].size(), c.last_element + 1) << label;
    }
    const ToolRun values =
        run_tool({"trend", "--store", store, "--characteristic", "blocks", "--format", "json",
                  "--statistic", "individuals", "--intervals", "18000"});
    ASSERT_EQ(values.exit_code, 0) << values.err;
    const json last = json::parse(values.out)["elements"][17999];
    EXPECT_EQ(last["subgroup"], subgroups);
    EXPECT_EQ(last["recorded_at"], "2024-01-07T05:59:00");
    EXPECT_EQ(last["result"], 11 + subgroups % 7);
}

// The gauge's limits 8 and 12 and target 10 on its chart of means; a
// reference level on its chart of Cpk, and no minimum or maximum lines.
TEST(TrendChart, SpecificationLinesAndTheCapabilityReference)
{
    const std::string folder = scratch_folder("trend_chart_lines");
    const std::string store = folder + "/gauge.db";
    ASSERT_EQ(run_tool({"import", "--store", store, data_file("store/gauge.csv")}).exit_code, 0);
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> labels;
        std::vector<std::string> absent;
    } cases[] = {
        {{"--statistic", "mean", "--start", "0", "--width", "10", "--intervals", "4"},
         {">USL 12</text>", ">LSL 8</text>", ">Target 10</text>", ">CL 10</text>"},
         {"min ", "max "}},
        {{"--statistic", "cpk", "--start", "0", "--width", "10", "--intervals", "1"},
         {">Cpk = 1.33</text>"},
         {"USL", "CL ", "min ", "max "}},
        {{"--statistic", "cp", "--start", "0", "--width", "10", "--intervals", "1",
          "--capability-reference", "1.67"},
         {">Cp = 1.67</text>"},
         {"1.33"}},
    };
    for (const auto &c : cases) {
        const std::string chart = folder + "/chart.svg";
        std::vector<std::string> arguments{"trend", "--store", store, "--characteristic",
                                           "gauge", "--plot",  chart};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolRun run = run_tool(arguments);
        ASSERT_EQ(run.exit_code, 0) << c.options[1] << ": " << run.err;
        const std::string svg = read_file(chart);
        for (const auto &label : c.labels) {
            EXPECT_EQ(occurrences(svg, label), 1u) << c.options[1] << ": " << label;
        }
        for (const auto &text : c.absent) {
            EXPECT_EQ(occurrences(svg, text), 0u) << c.options[1] << ": " << text;
        }
    }
}

} // namespace
