// Missing values as R's write.csv and pandas write them (NA, an empty
// field) in regress, ellipse and autocorrelation: left out and counted as
// R's lm and cor(use = "complete.obs") leave them out, and refused by
// autocorrelation as R's acf refuses them unless --drop-missing says to
// leave them out; the figures against R's (tests/tool/data/tables/
// make_missing.R). Column numbers count the row-name column as the file has
// it, and --time-format reads the times of tables that are not ISO 8601.
#include "run_tool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using nlohmann::json;

const std::string airquality = data_file("tables/airquality.csv");

// R's figures of missing_airquality.csv by name.
std::map<std::string, double> r_figures()
{
    // The header row is dropped, then each row is split at its first comma, so a name may not hold
    // a comma itself.
    std::istringstream lines(read_file(data_file("tables/missing_airquality.csv")));
    std::map<std::string, double> figures;
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        const auto comma = line.find(',');
        // Takes off the first and last character without looking at them, so both fields of a row
        // must be quoted, the number too: a row "pairs","12" gives figures["pairs"] = 12, while an
        // unquoted 123 would be read as 2.
        const auto unquote = [](std::string text) { return text.substr(1, text.size() - 2); };
        figures[unquote(line.substr(0, comma))] = std::stod(unquote(line.substr(comma + 1)));
    }
    return figures;
}

// Takes the arguments by value so that it can append the format to its own copy. A failed run is
// recorded with EXPECT, since the ASSERT macros only work in functions that return void, and
// yields a null document in place of a parse of whatever was printed.
json run_json(std::vector<std::string> arguments)
{
    arguments.insert(arguments.end(), {"--format", "json"});
    const ToolRun run = run_tool(arguments);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return run.exit_code == 0 ? json::parse(run.out) : json();
}

TEST(MissingValues, RegressLeavesOutTheRowsAsLmDoesAndCountsThem)
{
    // The file is read as a header and one row of figures, used by position: r[0] the points, r[1]
    // the rows left out, r[2] and r[3] the two coefficients in the order of the report, r[4] the r
    // squared.
    std::istringstream lm(read_file(data_file("tables/lm_airquality.csv")));
    std::string line;
    std::getline(lm, line);
    std::getline(lm, line);
    std::vector<std::string> r;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, ',');) {
        // Unlike in r_figures, quotes are optional here: they are taken off only where a field
        // starts with one.
        r.push_back(field.front() == '"' ? field.substr(1, field.size() - 2) : field);
    }
    const json report = run_json({"regress", airquality, "--x", "Temp", "--y", "Ozone"});
    EXPECT_EQ(report["fit"]["points"], std::stoi(r[0]));
    EXPECT_EQ(report["fit"]["missing"], std::stoi(r[1]));
    EXPECT_NEAR(report["coefficients"][0]["estimate"].get<double>(), std::stod(r[2]), 1e-9);
    EXPECT_NEAR(report["coefficients"][1]["estimate"].get<double>(), std::stod(r[3]), 1e-12);
    // The report gives r squared in percent and R as a fraction, hence the division before they
    // are compared.
    EXPECT_NEAR(report["fit"]["r_squared_pct"].get<double>() / 100.0, std::stod(r[4]), 1e-12);
}

TEST(MissingValues, EllipseUsesTheCompletePairs)
{
    const auto r = r_figures();
    const json report = run_json({"ellipse", airquality, "--x", "Ozone", "--y", "Solar.R",
                                  "--confidence", "0.95", "--points", "8"});
    // The counts in r are doubles and those in the report JSON numbers; the comparison is by
    // value, so an integer 12 equals 12.0. A name absent from R's file makes at() throw and the
    // test fail, where operator[] would have supplied a zero.
    EXPECT_EQ(report["ellipse"]["pairs"], r.at("pairs"));
    EXPECT_EQ(report["ellipse"]["missing"], r.at("missing_pairs"));
    EXPECT_NEAR(report["ellipse"]["correlation"].get<double>(), r.at("correlation"), 1e-12);
}

TEST(MissingValues, AutocorrelationRefusesGapsUnlessTheyAreDropped)
{
    // The same command runs twice, differing only in --drop-missing, so the refusal and the
    // figures below come from the same gaps.
    const ToolRun refused =
        run_tool({"autocorrelation", airquality, "--column", "Ozone", "--max-lag", "5"});
    EXPECT_EQ(refused.exit_code, 1);
    // Ozone is the file's second field: the first holds R's row names.
    EXPECT_EQ(refused.err, "zeptrend: " + airquality +
                               ", line 6, column 2 (\"Ozone\"): a missing value, one of 37; the "
                               "autocorrelation of a series with gaps is refused, as R's acf "
                               "refuses it: fill them in the file, or give --drop-missing to "
                               "leave them out\n");

    const auto r = r_figures();
    const json report = run_json(
        {"autocorrelation", airquality, "--column", "Ozone", "--max-lag", "5", "--drop-missing"});
    EXPECT_EQ(report["series"]["values"], r.at("ozone_values"));
    EXPECT_EQ(report["series"]["missing"], r.at("ozone_missing"));
    // The report's lags start at lag 1 in element 0, so lag 5 is element 4 and is held against R's
    // acf_5.
    for (std::size_t lag = 1; lag <= 5; ++lag) {
        EXPECT_NEAR(report["lags"][lag - 1]["coefficient"].get<double>(),
                    r.at("acf_" + std::to_string(lag)), 1e-12)
            << lag;
    }
}

TEST(MissingValues, TheTokensOfNaAreMissingAsInImport)
{
    const std::string folder = scratch_folder("missing_tokens");
    const std::string table = folder + "/dash.csv";
    std::ofstream(table) << "x,y\n1,2\n2,-\n3,6\n4,8.5\n5,10\n";
    const ToolRun refused = run_tool({"regress", table, "--x", "x", "--y", "y"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("line 3, column 2 (\"y\"): \"-\" is not a finite number"),
              std::string::npos)
        << refused.err;
    const json report = run_json({"regress", table, "--x", "x", "--y", "y", "--na", "-"});
    EXPECT_EQ(report["fit"]["points"], 4);
    EXPECT_EQ(report["fit"]["missing"], 1);
}

TEST(MissingValues, ColumnNumbersCountTheRowNamesAsTheFileHasThem)
{
    const std::string folder = scratch_folder("row_name_columns");
    const std::string table = folder + "/named.csv";
    // The empty first name heads the row names and counts as column 1, so Ozone is column 2. The
    // second row's 4l ends in a letter, not the digit one, and is therefore no number.
    std::ofstream(table) << "\"\",\"Ozone\",\"Temp\"\n\"1\",41,67\n\"2\",4l,72\n";
    const ToolRun import = run_tool(
        {"import", "--store", folder + "/s.db", "--table", table, "--values", "Ozone,Temp"});
    EXPECT_EQ(import.exit_code, 1);
    // rfind from position 0 matches only at the very start, so the message must begin with this
    // text while its ending is left open. The regress run below is held to the same beginning, so
    // both commands must number lines and columns alike.
    EXPECT_EQ(import.err.rfind("zeptrend: " + table + ", line 3, column 2 (\"Ozone\"): \"4l\"", 0),
              0u)
        << import.err;
    const ToolRun regress = run_tool({"regress", table, "--x", "Temp", "--y", "Ozone"});
    EXPECT_EQ(regress.err.rfind("zeptrend: " + table + ", line 3, column 2 (\"Ozone\"): \"4l\"", 0),
              0u)
        << regress.err;
}

TEST(TimeFormat, DayFirstAndMonthFirstTimesAreReadAsTheFormatSays)
{
    const std::string folder = scratch_folder("time_formats");
    // The first two cases share the text 03/04/2024, read as 3 April or as 4 March by the format
    // alone; their second rows hold a 13 or a 31 that fits only the day's place. The third checks
    // the offsets: 14:30:15 +0100 is stored as 13:30:15, and midnight at -0230 as 02:30:00.
    const struct {
        const char *times; // two rows
        const char *format;
        const char *first; // as the store keeps them, UTC
        const char *second;
    } cases[] = {
        {"03/04/2024 14:30\n13/04/2024 08:00", "%d/%m/%Y %H:%M", "2024-04-03T14:30:00",
         "2024-04-13T08:00:00"},
        {"03/04/2024 14:30\n12/31/2024 08:00", "%m/%d/%Y %H:%M", "2024-03-04T14:30:00",
         "2024-12-31T08:00:00"},
        {"4 Mar 2024 14:30:15 +0100\n5 Mar 2024 00:00:00 -0230", "%d %b %Y %H:%M:%S %z",
         "2024-03-04T13:30:15", "2024-03-05T02:30:00"},
    };
    int n = 0;
    for (const auto &c : cases) {
        // The number gives each case a table and a store of its own, so an export can't find rows
        // of an earlier case.
        const std::string base = folder + "/" + std::to_string(++n);
        std::ofstream(base + ".csv")
            << "t,w\n"
            << std::string(c.times).replace(std::string(c.times).find('\n'), 1, ",1\n") << ",2\n";
        const ToolRun import =
            run_tool({"import", "--store", base + ".db", "--table", base + ".csv", "--time", "t",
                      "--values", "w", "--time-format", c.format});
        // Stops the test here, since the export below reads the store this import fills.
        ASSERT_EQ(import.exit_code, 0) << c.format << ": " << import.err;
        const ToolRun exported = run_tool(
            {"export", "--store", base + ".db", "--characteristic", "w", "--format", "csv"});
        EXPECT_NE(exported.out.find(std::string(c.first) + ",1,1,"), std::string::npos)
            << c.format << "\n"
            << exported.out;
        EXPECT_NE(exported.out.find(std::string(c.second) + ",2,2,"), std::string::npos)
            << c.format << "\n"
            << exported.out;
    }
    // A day-first time read month first names the form it was read in.
    std::ofstream(folder + "/wrong.csv") << "t,w\n13/04/2024 08:00,1\n";
    // Read month first, 13 would be the month, so the time can't be parsed; the expected message
    // quotes both the text and the format.
    const ToolRun wrong =
        run_tool({"import", "--store", folder + "/wrong.db", "--table", folder + "/wrong.csv",
                  "--time", "t", "--values", "w", "--time-format", "%m/%d/%Y %H:%M"});
    EXPECT_EQ(wrong.exit_code, 1);
    EXPECT_EQ(wrong.err, "zeptrend: " + folder +
                             "/wrong.csv, line 2, column 1 (\"t\"): \"13/04/2024 08:00\" is not a "
                             "time stamp; --time-format is \"%m/%d/%Y %H:%M\"\n");
}

} // namespace
