// zeptrend capability end to end: R's airquality temperatures imported as a
// plain table in subgroups by month, studied over every subgroup, a window
// in time and a range of keys, against the figures computed in R
// (tests/spc/capability_reference.R); the JSON's keys; the page's and the
// sheet's panels.
#include "capability_reference_case.h"
#include "run_tool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

namespace {

using nlohmann::json;
using zeptrend::spc::capability_references;
using zeptrend::spc::CapabilityReference;

// Finds a reference case by its exact name and returns a reference into the table itself, so
// nothing is copied. A name that is not in the table throws, which fails the test at once instead
// of comparing against the wrong figures.
const CapabilityReference &reference_named(const char *name)
{
    for (const CapabilityReference &reference : capability_references) {
        if (std::strcmp(reference.name, name) == 0) {
            return reference;
        }
    }
    throw std::logic_error(name);
}

// Every test starts from its own freshly imported store, and study() runs the tool on it and
// parses the JSON. SetUp must have filled store before study() is called.
class CapabilityCommand : public ::testing::Test {
protected:
    // The temperatures one a day from 1973-05-01, each month a subgroup,
    // keys in days.
    void SetUp() override
    {
        // The folder carries the running test's name, so the limits that one test sets in its
        // store do not reach the figures another test expects.
        folder = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        const std::string table = folder + "/airquality.csv";
        std::ofstream out(table);
        out << "time,month,temp\n";
        // The imported values are taken from the reference case itself, so the tool and R work on
        // the same numbers.
        const CapabilityReference &temp = reference_named("airquality Temp, upper limit only");
        const int month_days[] = {31, 30, 31, 31, 30};
        for (std::size_t m = 0; m < temp.subgroups.size(); ++m) {
            // The stamps below count days from 1 within each month, so the lengths must match the
            // calendar: May to September, 31 + 30 + 31 + 31 + 30 = 153 days without a gap. A
            // failure here ends SetUp, and the test body is then not run.
            ASSERT_EQ(static_cast<int>(temp.subgroups[m].size()), month_days[m]);
            for (std::size_t d = 0; d < temp.subgroups[m].size(); ++d) {
                char stamp[64];
                // Index 0 is May and day indices start at 0: m = 0, d = 0 gives 1973-05-01, and m
                // = 4, d = 29 gives 1973-09-30.
                std::snprintf(stamp, sizeof stamp, "1973-%02d-%02d", static_cast<int>(m) + 5,
                              static_cast<int>(d) + 1);
                out << stamp << ',' << m + 5 << ',' << temp.subgroups[m][d] << '\n';
            }
        }
        // Closing flushes the rows to disk; the import below would otherwise find a table that may
        // lack its last lines.
        out.close();
        store = folder + "/airquality.db";
        // Just an upper limit is given. The null lower limit, Cp and PPM below that later tests
        // expect follow from this.
        const ToolRun run =
            run_tool({"import", "--store", store, "--table", table, "--time", "time", "--subgroup",
                      "month", "--values", "temp", "--key-unit", "day", "--upper-limit", "95"});
        ASSERT_EQ(run.exit_code, 0) << run.err;
    }

    // Runs the study with the options in `more` appended to the common ones. The exit code is
    // checked with EXPECT because ASSERT cannot return from a function with a result; if the
    // output is not JSON, parse throws and the test fails there.
    json study(const std::vector<std::string> &more)
    {
        std::vector<std::string> arguments{"capability", "--store",  store, "--characteristic",
                                           "temp",       "--format", "json"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        const ToolRun run = run_tool(arguments);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        return json::parse(run.out);
    }

    std::string folder;
    std::string store;
};

// Compares the ratio of the two figures with 1, so the tolerance is relative and `expected` must
// not be zero. At 1e-9 an expected 0.8558 may be off by about 8.6e-10. The ASSERT catches a null
// before get<double>() would throw; it leaves this helper alone, and the calling test goes on.
void expect_relative(const json &actual, double expected, double tolerance, const char *what)
{
    ASSERT_TRUE(actual.is_number()) << what << ": " << actual;
    EXPECT_NEAR(actual.get<double>() / expected, 1.0, tolerance) << what;
}

TEST_F(CapabilityCommand, EveryStoredSubgroupAgreesWithR)
{
    const CapabilityReference &r = reference_named("airquality Temp, upper limit only");
    const json j = study({});
    EXPECT_EQ(j["n"], r.n);
    EXPECT_EQ(j["subgroups"], r.subgroup_count);
    expect_relative(j["mean"], r.mean, 1e-9, "mean");
    expect_relative(j["sigma_within"], r.sigma_within, 1e-9, "sigma_within");
    expect_relative(j["sigma_overall"], r.sigma_overall, 1e-9, "sigma_overall");
    // cpk, cpu (positions 1 and 2), ppk (7).
    for (const auto &[key, position] :
         {std::pair{"cpk", std::size_t{1}}, {"cpu", std::size_t{2}}, {"ppk", std::size_t{7}}}) {
        // The reference holds its indices in threes of value, lower and upper bound: position 1
        // (cpk) reads entries 3, 4 and 5, position 7 (ppk) entries 21, 22 and 23. The bounds are
        // held to a looser tolerance than the values.
        expect_relative(j[key]["value"], r.indices[3 * position], 1e-9, key);
        expect_relative(j[key]["lower"], r.indices[3 * position + 1], 1e-7, key);
        expect_relative(j[key]["upper"], r.indices[3 * position + 2], 1e-7, key);
    }
    // Literal figures beside the reference table, so that a mistake in the table's order would
    // show. Cpk exceeds Ppk because the sigma within months leaves out the differences between the
    // months' means.
    EXPECT_NEAR(j["cpk"]["value"].get<double>(), 0.8558, 5e-5) << "pooled by month";
    EXPECT_NEAR(j["ppk"]["value"].get<double>(), 0.6028, 5e-5);
    EXPECT_TRUE(j["cp"]["value"].is_null()) << "no LSL";
    EXPECT_TRUE(j["ppm"]["expected_within"]["below"].is_null());
    // The PPM figures also come in threes of below, above and total: entry 1 is the second of the
    // first three, entry 8 the last of the third three.
    expect_relative(j["ppm"]["expected_within"]["above"], r.ppm[1], 1e-9, "ppm within above");
    expect_relative(j["ppm"]["observed"]["total"], r.ppm[8], 1e-9, "ppm observed");
    expect_relative(j["anderson_darling"]["a2"], r.anderson_darling[0], 1e-9, "A2");
    expect_relative(j["anderson_darling"]["p_value"], r.anderson_darling[1], 1e-9, "p");

    // The keys of the interface.
    for (const char *key : {"n", "mean", "sigma_within", "sigma_overall"}) {
        EXPECT_TRUE(j.contains(key)) << key;
    }
    for (const char *key : {"cp", "cpk", "cpu", "cpl", "cpm", "cpmk", "pp", "ppk", "ppu", "ppl"}) {
        std::set<std::string> members;
        for (const auto &[member, value] : j[key].items()) {
            members.insert(member);
        }
        // Comparing whole sets makes a surplus member fail as well as a missing one, whatever
        // their order in the JSON. It also shows that cp keeps its three members although its
        // value is null.
        EXPECT_EQ(members, (std::set<std::string>{"value", "lower", "upper"})) << key;
    }
    for (const char *key : {"expected_within", "expected_overall", "observed"}) {
        std::set<std::string> members;
        for (const auto &[member, value] : j["ppm"][key].items()) {
            members.insert(member);
        }
        EXPECT_EQ(members, (std::set<std::string>{"below", "above", "total"})) << key;
    }
    EXPECT_EQ(j["anderson_darling"].size(), 2U);
}

TEST_F(CapabilityCommand, MovingRangeSigmaAndTheWindowsInTimeAndKeys)
{
    // Sigma from the differences of neighbouring days is smaller than the one pooled by month,
    // since temperatures drift within a month; Cpk rises from 0.8558 to 1.485.
    EXPECT_NEAR(study({"--sigma", "mr"})["cpk"]["value"].get<double>(), 1.485, 2e-3)
        << "MR-bar / d2(2) over the summer";
    const CapabilityReference &range =
        reference_named("airquality Temp, upper limit only, R-bar / d2");
    expect_relative(study({"--sigma", "range"})["sigma_within"], range.sigma_within, 1e-9,
                    "R-bar / d2");
    // Entry 5 is 3 * 1 + 2, the upper bound of cpk.
    expect_relative(study({"--sigma", "range"})["cpk"]["upper"], range.indices[5], 1e-7,
                    "Cpk upper, R-bar / d2");
    const json summer = study({"--from", "1973-06-01", "--to", "1973-08-01"});
    // The end of the window is exclusive: June's 30 days and July's 31 make 61, and 1 August would
    // make it 62.
    EXPECT_EQ(summer["n"], 61);
    EXPECT_EQ(summer["subgroups"], 2);
    // Keys count days since 1970-01-01: June 1973 begins at day 1247.
    const json june = study({"--start", "1247", "--width", "30", "--intervals", "1"});
    // From 1970 to the start of 1973 there are 3 * 365 + 1 = 1096 days, and January to May add
    // 151, which gives 1247. A width of 30 then covers keys 1247 to 1276, exactly June.
    EXPECT_EQ(june["n"], 30);
    const ToolRun text = run_tool({"capability", "--store", store, "--characteristic", "temp",
                                   "--format", "table", "--confidence", "90"});
    EXPECT_EQ(text.exit_code, 0) << text.err;
    EXPECT_NE(text.out.find("90 % confidence intervals"), std::string::npos) << text.out;
}

TEST_F(CapabilityCommand, PageHoldsSixPanelsAndNothingFetched)
{
    const std::string page = folder + "/temp.html";
    const ToolRun run = run_tool({"capability", "--store", store, "--characteristic", "temp",
                                  "--format", "csv", "--report", page});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string html = read_file(page);
    std::size_t panels = 0;
    // Counts the opening tags; the search resumes one character after each match, so the same
    // panel is not found twice.
    for (std::size_t at = html.find("<section class=\"panel\""); at != std::string::npos;
         at = html.find("<section class=\"panel\"", at + 1)) {
        ++panels;
    }
    EXPECT_EQ(panels, 6U);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    // The charts stand inside the HTML, where an XML declaration of their own would be out of
    // place.
    EXPECT_EQ(html.find("<?xml"), std::string::npos);
    EXPECT_EQ(html.find("href="), std::string::npos);
    EXPECT_EQ(html.find("src="), std::string::npos);
    EXPECT_EQ(html.find("@import"), std::string::npos);
}

// The sheet: the six panels of the page as one SVG, three charts wide, with
// the indices and the PPM below them; as PNG the same sheet rendered.
TEST_F(CapabilityCommand, SheetHoldsTheSixPanelsAsSvgAndPng)
{
    const std::string svg_path = folder + "/temp.svg";
    const ToolRun svg_run = run_tool({"capability", "--store", store, "--characteristic", "temp",
                                      "--format", "csv", "--report", svg_path});
    ASSERT_EQ(svg_run.exit_code, 0) << svg_run.err;
    const std::string svg = read_file(svg_path);
    EXPECT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 40);
    // Searching from position 1 skips the declaration that opens the sheet, so any hit would come
    // from a panel.
    EXPECT_EQ(svg.find("<?xml", 1), std::string::npos) << "a panel's declaration inside";
    for (const char *id : {"location-chart", "dispersion-chart", "recent-values", "histogram",
                           "probability-plot", "capability-plot"}) {
        EXPECT_NE(svg.find(std::string("<g id=\"") + id + "\""), std::string::npos) << id;
    }
    EXPECT_NE(svg.find("width=\"2400\""), std::string::npos);
    for (const char *text :
         {">Ppk</text>", ">Expected overall</text>", ">Capability study of temp</text>"}) {
        EXPECT_NE(svg.find(text), std::string::npos) << text;
    }
    EXPECT_EQ(svg.find(">Cp</text>"), std::string::npos) << "no LSL: Cp is not formed";

    // The upper-case suffix is deliberate input: the format must be recognised regardless of case.
    const std::string png_path = folder + "/temp.PNG";
    const ToolRun png_run = run_tool({"capability", "--store", store, "--characteristic", "temp",
                                      "--format", "csv", "--report", png_path});
    ASSERT_EQ(png_run.exit_code, 0) << png_run.err;
    const std::string png = read_file(png_path);
    // A PNG's signature takes 8 bytes, the length and type of its first chunk 8 more, then width
    // and height 4 each. The 24 bytes make the substr calls below valid.
    ASSERT_GT(png.size(), 24U);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // The width is stored with its high byte first: 0x0960 is 9 * 256 + 96 = 2400. The length 4 is
    // passed explicitly because the literal begins with a zero byte, which would otherwise end the
    // string.
    EXPECT_EQ(png.substr(16, 4), std::string("\0\0\x09\x60", 4)) << "2400 pixels wide";
}

// Limits set from 1973-07-01 on (LSL 50, USL 100 in place of USL 95 alone):
// a window under one setting is studied against it; a window within which
// the limits change against those in force at its end (the current ones
// for a window open at its end), with a note in the report and on the page.
TEST_F(CapabilityCommand, StudiesTheLimitsInForceOverItsWindow)
{
    // Adds a second setting beside the imported one, so days before July still fall under USL 95
    // with no LSL.
    const ToolRun set = run_tool({"set", "--store", store, "--characteristic", "temp", "--from",
                                  "1973-07-01", "--lsl", "50", "--usl", "100"});
    ASSERT_EQ(set.exit_code, 0) << set.err;
    const struct {
        const char *name;
        std::vector<std::string> window;
        // An empty value means that the report must show lsl as null, not that the check is
        // skipped.
        std::optional<double> lsl;
        double usl;
        const char *note; // in the note, when the limits change within the window
    } cases[] = {
        {"May and June", {"--from", "1973-05-01", "--to", "1973-07-01"}, std::nullopt, 95, nullptr},
        {"from July on", {"--from", "1973-07-01"}, 50, 100, nullptr},
        {"June in keys",
         {"--start", "1247", "--width", "30", "--intervals", "1"},
         std::nullopt,
         95,
         nullptr},
        {"May to July",
         {"--from", "1973-05-01", "--to", "1973-08-01"},
         50,
         100,
         "(from 1973-07-01T00:00:00 on); the study uses the limits in force at the window's end "
         "(those from 1973-07-01T00:00:00 on)"},
        {"June and July in keys",
         {"--start", "1247", "--width", "61", "--intervals", "1"},
         50,
         100,
         "the limits in force at the window's end (those from 1973-07-01T00:00:00 on)"},
        {"every subgroup",
         {},
         50,
         100,
         "the study uses the limits in force at the window's end, the current ones (those from "
         "1973-07-01T00:00:00 on)"},
    };
    for (const auto &c : cases) {
        const json j = study(c.window);
        if (c.lsl) {
            EXPECT_EQ(j["lsl"], *c.lsl) << c.name;
        } else {
            EXPECT_TRUE(j["lsl"].is_null()) << c.name;
        }
        EXPECT_EQ(j["usl"], c.usl) << c.name;
        // Cpu from the limit used, by its formula.
        const double cpu =
            (c.usl - j["mean"].get<double>()) / (3.0 * j["sigma_within"].get<double>());
        // Recomputed from the mean and sigma that the same report gives, so a study that prints
        // one limit but calculates with another fails.
        expect_relative(j["cpu"]["value"], cpu, 1e-12, c.name);
        if (c.note == nullptr) {
            // Without a change of limits the key is absent altogether, not an empty list. June in
            // keys ends at 1247 + 30 = 1277, which is 1 July, so the new setting just misses that
            // window.
            EXPECT_FALSE(j.contains("notes")) << c.name << ": " << j["notes"];
            continue;
        }
        // Must be fatal, as the next line reads the first note.
        ASSERT_EQ(j["notes"].size(), 1U) << c.name;
        const std::string note = j["notes"][0]["note"];
        EXPECT_TRUE(note.starts_with("the limits of temp change within the study's window"))
            << note;
        EXPECT_NE(note.find(c.note), std::string::npos) << c.name << ": " << note;
    }

    const std::string page = folder + "/temp.html";
    const std::string sheet = folder + "/temp.svg";
    // The path's suffix alone chooses between page and sheet. The changed limits are a remark and
    // not an error: the exit code stays 0 while the note goes to stderr and into the file.
    for (const std::string &path : {page, sheet}) {
        const ToolRun run =
            run_tool({"capability", "--store", store, "--characteristic", "temp", "--from",
                      "1973-05-01", "--to", "1973-08-01", "--report", path});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_NE(run.err.find("zeptrend: the limits of temp change within"), std::string::npos)
            << run.err;
        EXPECT_NE(read_file(path).find("the limits of temp change within the study's window"),
                  std::string::npos)
            << path;
    }
    EXPECT_NE(read_file(page).find("<p class=\"summary note\">"), std::string::npos);
}

TEST_F(CapabilityCommand, RefusesWhatCannotBeStudied)
{
    const ToolRun time_without_keys = run_tool(
        {"capability", "--store", store, "--characteristic", "temp", "--from", "1973-06-01T12:00"});
    // Keys count whole days, so noon falls inside a key. Exit code 2 answers arguments that cannot
    // be used.
    EXPECT_EQ(time_without_keys.exit_code, 2) << "not the start of a key";
    const ToolRun empty = run_tool({"capability", "--store", store, "--characteristic", "temp",
                                    "--start", "0", "--width", "10", "--intervals", "1"});
    // Keys 0 to 9 are the first days of 1970, where the store holds no values. The request itself
    // is well formed, so the exit code is 1 and not 2.
    EXPECT_EQ(empty.exit_code, 1);
    EXPECT_NE(empty.err.find("at least two values"), std::string::npos) << empty.err;
    const ToolRun half_range =
        run_tool({"capability", "--store", store, "--characteristic", "temp", "--start", "0"});
    // A range of keys needs its width and number of intervals too; a start alone is refused, not
    // completed with defaults.
    EXPECT_EQ(half_range.exit_code, 2);
    const ToolRun pdf = run_tool({"capability", "--store", store, "--characteristic", "temp",
                                  "--report", folder + "/temp.pdf"});
    EXPECT_EQ(pdf.exit_code, 2);
    EXPECT_NE(pdf.err.find("ends in none of .html, .htm, .svg and .png"), std::string::npos)
        << pdf.err;
    // A refused suffix must leave no file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(folder + "/temp.pdf"));
}

} // namespace
