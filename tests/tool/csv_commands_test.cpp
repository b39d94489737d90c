// The built zeptrend on small CSV files: every output format, the exit codes,
// and the messages for bad input and refused computations.
#include "run_tool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using nlohmann::json;

// `value` rounded to `decimals` places, as a statistics package prints it.
double rounded(double value, int decimals)
{
    // For 3.00009 and 4 decimals the scale is 10000, the product 30000.9 rounds to 30001, and
    // dividing gives 3.0001. That quotient is the double nearest to the decimal, the same one the
    // literal 3.0001 stands for, so callers can compare with EXPECT_EQ. std::round takes halves
    // away from zero.
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

TEST(RegressCommand, AgreesWithTheClassicSummaryOfAnscombesFirstSet)
{
    const ToolRun run = run_tool(
        {"regress", data_file("anscombe1.csv"), "--x", "x", "--y", "y", "--format", "json"});
    // A fatal check, because json::parse would throw on the empty output of a failed run and hide
    // the message in run.err.
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json report = json::parse(run.out);
    // The rows are found by position, so their order is part of what is tested: intercept before
    // slope, regression before residual. These are references into `report`, which must stay alive
    // and unchanged while they are used.
    const json &intercept = report["coefficients"][0];
    const json &slope = report["coefficients"][1];
    const json &regression = report["anova"][0];
    const json &residual = report["anova"][1];
    const json &fit = report["fit"];
    // The summary that statistics packages print for this data set.
    EXPECT_EQ(rounded(intercept["estimate"], 4), 3.0001);
    EXPECT_EQ(rounded(intercept["std_error"], 4), 1.1247);
    EXPECT_EQ(rounded(intercept["t"], 3), 2.667);
    EXPECT_EQ(rounded(slope["estimate"], 4), 0.5001);
    EXPECT_EQ(rounded(slope["std_error"], 4), 0.1179);
    EXPECT_EQ(rounded(slope["t"], 3), 4.241);
    EXPECT_EQ(rounded(fit["std_err_estimate"], 3), 1.237);
    // 11 points less the 2 fitted coefficients leave 9 degrees of freedom; the regression itself
    // takes 1.
    EXPECT_EQ(residual["df"], 9);
    EXPECT_EQ(regression["df"], 1);
    // The report gives R squared in percent, the reference summary as a fraction, so 66.65 has to
    // become 0.6665. The explicit get<double>() is needed because a json value has no division.
    EXPECT_EQ(rounded(fit["r_squared_pct"].get<double>() / 100.0, 4), 0.6665);
    EXPECT_EQ(rounded(regression["f"], 2), 17.99);
    EXPECT_EQ(rounded(regression["p"], 5), 0.00217);
    EXPECT_EQ(rounded(regression["ss"], 3), 27.510);
    EXPECT_EQ(rounded(residual["ss"], 3), 13.763);
    EXPECT_EQ(fit["points"], 11);
}

// The figures that R gives for the test data (data/r_reference/figures.txt,
// made by figures.R there), by name.
std::map<std::string, double> r_figures()
{
    // Reads pairs of a name and a number separated by white space. A name that occurs twice keeps
    // its last value.
    std::map<std::string, double> figures;
    std::istringstream lines(read_file(data_file("r_reference/figures.txt")));
    std::string name;
    double value = 0.0;
    // Extraction fails at the end of the file, and also at the first value that is not a number,
    // so nothing after such an entry is loaded. Callers look names up with at(), which throws for
    // a name that did not arrive.
    while (lines >> name >> value) {
        figures[name] = value;
    }
    return figures;
}

// What the library's record does not hold, against R's lm().
TEST(RegressCommand, PValuesAdjustedRSquaredAndDurbinWatsonDAgreeWithR)
{
    // Each case name is the prefix of its figures in the reference file: the case anscombe1 and
    // the field slope_p make the key anscombe1.slope_p. A new case therefore needs four figures
    // under its own prefix.
    const std::map<std::string, double> figures = r_figures();
    const struct {
        std::string name;
        std::vector<std::string> arguments;
    } cases[] = {
        {"anscombe1", {"regress", data_file("anscombe1.csv"), "--x", "x", "--y", "y"}},
        // d over the included rows in order, the excluded ones skipped.
        {"pairs_without_b",
         {"regress", data_file("pairs.csv"), "--x", "width", "--y", "height", "--exclude-where",
          "batch=B"}},
    };
    for (const auto &c : cases) {
        std::vector<std::string> arguments = c.arguments;
        // The format is added here, on a copy, because the table of cases is const and lists only
        // what differs between the cases.
        arguments.insert(arguments.end(), {"--format", "json"});
        const ToolRun run = run_tool(arguments);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const json report = json::parse(run.out);
        // Pairs of the tool's number and the last part of the reference name. Adjusted R squared
        // is divided by 100 because the report holds a percentage and the reference a fraction.
        const std::pair<double, std::string> compared[] = {
            {report["coefficients"][0]["p"], "intercept_p"},
            {report["coefficients"][1]["p"], "slope_p"},
            {report["fit"]["adj_r_squared_pct"].get<double>() / 100.0, "adj_r_squared"},
            {report["fit"]["durbin_watson_d"], "durbin_watson_d"},
        };
        for (const auto &[actual, field] : compared) {
            const double expected = figures.at(c.name + "." + field);
            // The tolerance is relative, so that a tiny p value is held to as many digits as a
            // large d: for an expected 0.002 it is 2e-13. fabs keeps it positive should an
            // expected figure be negative.
            EXPECT_NEAR(actual, expected, 1e-10 * std::fabs(expected)) << c.name << " " << field;
        }
    }
}

// --exclude-where width=5 used to compare text and miss the rows of 5.0.
TEST(RegressCommand, ExcludeWhereComparesNumbersAsNumbersAndNamesWhatMatchedNoRow)
{
    // Two exclusions in one run: width=5 has to match the fields written 5.0, while batch=Z
    // matches nothing. An exclusion without a match is reported on standard error, but the
    // computation goes on and the exit code stays 0.
    const ToolRun run =
        run_tool({"regress", data_file("pairs.csv"), "--x", "width", "--y", "height",
                  "--exclude-where", "width=5", "--exclude-where", "batch=Z", "--residuals"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The whole of standard error is compared, which also shows that width=5 did match: otherwise
    // a second message would stand here.
    EXPECT_EQ(run.err, "zeptrend: --exclude-where batch=Z matched no row of " +
                           data_file("pairs.csv") + "\n");
    // The residuals are the last table, so the last blank line comes just before them. Skipping
    // both line feeds makes the text begin with the header line, and each data row is then
    // preceded by a line feed.
    const std::string residuals = run.out.substr(run.out.rfind("\n\n") + 2);
    // A row starts with its line number in the input file, so a line feed, the number and a comma
    // match the start of a row and not digits inside another field.
    EXPECT_EQ(residuals.find("\n6,"), std::string::npos) << "5.0 on line 6\n" << residuals;
    EXPECT_EQ(residuals.find("\n9,"), std::string::npos) << "5.0 on line 9\n" << residuals;
    // A row after both excluded ones must still be there, under its own line number: exclusion
    // does not renumber the rows that follow.
    EXPECT_NE(residuals.find("\n10,4.4,"), std::string::npos) << residuals;
}

// The table is written for people, so its layout is tested along with its numbers. The blanks in
// the expected text are column widths, and a change of width or precision in the table writer
// shows up here.
TEST(RegressCommand, TextTableShowsTheAnalysisOfVarianceLayout)
{
    const ToolRun run = run_tool(
        {"regress", data_file("anscombe1.csv"), "--x", "x", "--y", "y", "--format", "table"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // Title, headings and first row are searched for as one piece, which also proves that they
    // follow each other directly. The regression has 1 degree of freedom, so its mean square
    // equals its sum of squares, 27.51.
    EXPECT_NE(run.out.find("Analysis of variance\n"
                           "Source      DF  Sum of squares  Mean square        F    Prob > F\n"
                           "regression   1           27.51        27.51  17.9899  0.00216963\n"),
              std::string::npos)
        << run.out;
    // Estimate, standard error and t in six significant digits: 3.00009 / 1.12475 = 2.66735.
    EXPECT_NE(run.out.find("intercept   3.00009     1.12475  2.66735"), std::string::npos)
        << run.out;
}

// Run without --format and with standard output captured, so this also covers the format chosen by
// default. The residuals must leave out the excluded batch and carry the line numbers of the input
// file.
TEST(RegressCommand, ResidualsOfIncludedRowsOnlyWithTheirLines)
{
    const ToolRun run = run_tool({"regress", data_file("pairs.csv"), "--x", "width", "--y",
                                  "height", "--exclude-where", "batch=B", "--residuals"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // CSV is the default when the output is no terminal; the residuals come
    // last, after a blank line.
    const std::string residuals = run.out.substr(run.out.rfind("\n\n") + 2);
    // The header row is compared whole, since scripts that read the residuals depend on the names
    // and order of these columns.
    EXPECT_EQ(residuals.substr(0, residuals.find('\n')), "line,x,y,fitted,residual");
    EXPECT_NE(residuals.find("\n2,5.1,3.5,"), std::string::npos);
    EXPECT_EQ(residuals.find("\n5,"), std::string::npos) << "row of batch B on line 5";
    EXPECT_NE(residuals.find("\n8,4.6,3.4,"), std::string::npos);
    EXPECT_NE(run.out.find("\npoints,r_squared_pct,"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n7,"), std::string::npos) << "7 included points: " << run.out;
}

// The expected coefficients can be worked out by hand. The deviations from the mean 3 are -2, -1,
// 0, 1, 2, with squares adding up to 10. Lag 1 gives (2 + 0 + 0 + 2) / 10 = 0.4, lag 2 gives (0 -
// 1 + 0) / 10 = -0.1, lag 3 gives (-2 - 2) / 10 = -0.4 and lag 4 gives -4 / 10 = -0.4.
TEST(AutocorrelationCommand, WritesEveryFormatAndTheSameNumbers)
{
    const std::vector<std::string> arguments{
        "autocorrelation", data_file("series.csv"), "--column", "value", "--max-lag", "10"};
    // Runs the same command in one format and returns its output. The exit code is checked with
    // EXPECT because the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    auto with_format = [&](const char *format) {
        std::vector<std::string> all = arguments;
        all.insert(all.end(), {"--format", format});
        const ToolRun run = run_tool(all);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        return run.out;
    };
    // 1, 2, 3, 4, 5: lags 1 to 4 (the largest lag is cut to n - 1).
    EXPECT_EQ(with_format("csv"), "values,max_lag,bound\n"
                                  "5,4,0.8944271909999159\n"
                                  "\n"
                                  "lag,coefficient,beyond_bounds\n"
                                  "1,0.4,false\n"
                                  "2,-0.1,false\n"
                                  "3,-0.4,false\n"
                                  "4,-0.4,false\n");
    // The table shows the bound in six significant digits where the CSV has all of them: 2 /
    // sqrt(5) is 0.8944271909999159 there and 0.894427 here. The true and false of the CSV become
    // yes or no words.
    EXPECT_EQ(with_format("table"), "Series\n"
                                    "Values                     5\n"
                                    "Largest lag                4\n"
                                    "Bounds +-2/sqrt(n)  0.894427\n"
                                    "\n"
                                    "Autocorrelation of value\n"
                                    "Lag  Coefficient  Beyond bounds\n"
                                    "  1          0.4  no\n"
                                    "  2         -0.1  no\n"
                                    "  3         -0.4  no\n"
                                    "  4         -0.4  no\n");
    const json report = json::parse(with_format("json"));
    EXPECT_EQ(report["series"]["max_lag"], 4);
    // Index 2 is lag 3, as the list starts at lag 1. The number has to survive writing and parsing
    // unchanged, since -0.4 is compared exactly.
    EXPECT_EQ(report["lags"][2]["coefficient"], -0.4);
    EXPECT_EQ(report["lags"].size(), 4u);
}

// Checks the outline through properties that hold for an ellipse rather than through stored
// coordinates: equal x at the two ends of the list, and a mean x equal to the centre.
TEST(EllipseCommand, OutlineClosesOnItselfAroundTheMeans)
{
    const ToolRun run =
        run_tool({"ellipse", data_file("pairs.csv"), "--x", "width", "--y", "height",
                  "--confidence", "0.95", "--points", "9", "--format", "json"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json report = json::parse(run.out);
    const json &outline = report["outline"];
    // Fatal, because the index 7 and the division by 8 below hold only for exactly eight points.
    // Nine were asked for.
    ASSERT_EQ(outline.size(), 8u) << "an odd count gives one point less";
    EXPECT_EQ(report["ellipse"]["points"], 8);
    EXPECT_DOUBLE_EQ(outline[0]["x"].get<double>(), outline[7]["x"].get<double>());
    double mean_x = 0.0;
    for (const auto &point : outline) {
        // Each point adds an eighth of its x, so the sum is the mean once the loop ends. The
        // points balance around the centre, hence it must equal the mean of the width column.
        mean_x += point["x"].get<double>() / 8.0;
    }
    EXPECT_NEAR(mean_x, 4.86, 1e-9) << "the outline is symmetric about the mean of width";
    const double r = report["ellipse"]["correlation"];
    // The reference has six decimals, and half a unit in the last of them is 5e-7, the tolerance
    // used. No --correlation is given, so this value must come from the data.
    EXPECT_NEAR(r, 0.787207, 5e-7) << "the data's own correlation";
}

// Every outline point lies where the stated scale says: in standard
// deviations about the means, z' R^-1 z = c.
TEST(EllipseCommand, StatesItsScaleAndTheOutlineKeepsToIt)
{
    const std::map<std::string, double> figures = r_figures();
    // Shortens the look-ups to the part of the name after the shared prefix. It holds `figures` by
    // reference, and a name that is not in the file throws.
    const auto figure = [&](const std::string &name) {
        return figures.at("pairs_ellipse_95." + name);
    };
    // The confidence is given as 95 here and as 0.95 in the test above; the tool takes a
    // percentage as well as a fraction.
    const ToolRun run =
        run_tool({"ellipse", data_file("pairs.csv"), "--x", "width", "--y", "height",
                  "--confidence", "95", "--points", "24", "--format", "json"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json report = json::parse(run.out);
    // Taken from the reference and not from the report, so the loop below tests the outline
    // independently of the scale that the tool states.
    const double c = figure("scale");
    EXPECT_NEAR(report["ellipse"]["f_critical"].get<double>(), figure("f_critical"),
                1e-12 * figure("f_critical"));
    EXPECT_NEAR(report["ellipse"]["scale"].get<double>(), c, 1e-12 * c);
    const double r = figure("correlation");
    for (const auto &point : report["outline"]) {
        // Both coordinates are put in standard deviations from the mean, using the reference's
        // means and deviations. Only in these units does the equation with the correlation matrix
        // apply.
        const double zx = (point["x"].get<double>() - figure("mean_x")) / figure("sd_x");
        const double zy = (point["y"].get<double>() - figure("mean_y")) / figure("sd_y");
        // The inverse of the matrix with ones on the diagonal and r beside them is that matrix
        // with -r, divided by 1 - r * r; multiplied out with zx and zy it gives this expression.
        // The tolerance is wider than for the scale because the subtractions and the division
        // enlarge rounding errors. With r near 0.787 the divisor is about 0.38.
        EXPECT_NEAR((zx * zx - 2.0 * r * zx * zy + zy * zy) / (1.0 - r * r), c, 1e-9 * c) << point;
    }
}

// The given value has the opposite sign to the data's own correlation of about 0.787, so the two
// cannot be confused. It also shows that an option's value may begin with a minus sign without
// being taken for another option.
TEST(EllipseCommand, TakesTheCorrelationGiven)
{
    const ToolRun run = run_tool({"ellipse", data_file("pairs.csv"), "--x", "width", "--y",
                                  "height", "--confidence", "95", "--points", "4", "--correlation",
                                  "-0.25", "--format", "json"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // Exact comparison is sound here: -0.25 is a power of two and has no rounding in binary.
    EXPECT_EQ(json::parse(run.out)["ellipse"]["correlation"], -0.25);
}

// One case for each command that reads a CSV file, each writing a report and a chart in the same
// run. The charts are examined as SVG text and, where the converter is installed, by rendering
// them.
TEST(Commands, WriteTheReportAndAChartThatRenders)
{
    const std::string folder = scratch_folder("report_and_chart");
    const struct {
        std::vector<std::string> arguments;
        const char *chart;
    } cases[] = {
        {{"regress", data_file("anscombe1.csv"), "--x", "x", "--y", "y"}, "regression.svg"},
        {{"autocorrelation", data_file("anscombe1.csv"), "--column", "y", "--max-lag", "5"},
         "autocorrelation.svg"},
        {{"ellipse", data_file("pairs.csv"), "--x", "width", "--y", "height", "--confidence", "0.9",
          "--points", "60"},
         "ellipse.svg"},
    };
    for (const auto &c : cases) {
        // A copy, because the output options depend on the folder and are added per case. The
        // chart's name serves for both files: regression.svg and regression.svg.json.
        std::vector<std::string> arguments = c.arguments;
        const std::string report = folder + "/" + c.chart + ".json";
        const std::string chart = folder + "/" + c.chart;
        arguments.insert(arguments.end(),
                         {"--format", "json", "--output", report, "--plot", chart});
        const ToolRun run = run_tool(arguments);
        ASSERT_EQ(run.exit_code, 0) << c.chart << ": " << run.err;
        EXPECT_EQ(run.out, "") << "the report goes to the file";
        // accept() says whether the text is valid JSON without throwing, so a bad report fails
        // this check and the loop goes on to the chart.
        EXPECT_TRUE(json::accept(read_file(report))) << c.chart;
        const std::string svg = read_file(chart);
        // rfind with position 0 can match only at the very start, which makes it a test for a
        // prefix. Nothing may precede the XML declaration.
        EXPECT_EQ(svg.rfind("<?xml", 0), 0u) << c.chart;
        EXPECT_NE(svg.find("</svg>"), std::string::npos) << c.chart;
        // The shell returns 0 only if rsvg-convert is found. On a machine without it the rendering
        // is skipped and the text checks above are all that runs.
        if (std::system("command -v rsvg-convert >/dev/null 2>&1") == 0) {
            const std::string png = chart + ".png";
            // The single quotes keep a path with blanks in one piece for the shell; a path that
            // holds a single quote itself would break the command.
            EXPECT_EQ(std::system(("rsvg-convert -o '" + png + "' '" + chart + "'").c_str()), 0)
                << c.chart << " does not render";
            // A converter may succeed and still leave next to nothing, so the image must also
            // exceed 1000 bytes.
            EXPECT_GT(std::filesystem::file_size(png), 1000u) << c.chart;
        }
    }
}

// Tick labels at large and small magnitudes used to carry raw stack bytes.
TEST(Commands, ChartsOfExtremeMagnitudesArePlainText)
{
    const std::string folder = scratch_folder("extreme_charts");
    // Each table strains the axis arithmetic differently. In the first, x is huge but varies only
    // by parts in 1e8, and y is tiny. In the second, x spans 3.4e308, more than the largest double
    // of about 1.8e308, while y lies among the smallest subnormal numbers. In the third, y runs
    // from -1e200 to 1e200, and the square of such a value overflows.
    const char *const tables[] = {
        "x,y\n1e100,1e-70\n1.00000001e100,3e-70\n1.00000002e100,2e-70\n",
        "x,y\n-1.7e308,4.9e-324\n0,1e-323\n1.7e308,2e-323\n",
        "x,y\n1e200,1\n2e200,1e200\n3e200,-1e200\n",
    };
    int number = 0;
    for (const char *table : tables) {
        // The number is raised before use, so the files are 1.csv, 2.csv and 3.csv, and each chart
        // adds .svg to the name of its table.
        const std::string csv = folder + "/" + std::to_string(++number) + ".csv";
        const std::string chart = csv + ".svg";
        // The stream is a temporary and closes at the end of this statement, so the table is
        // completely on disk before the tool opens it.
        std::ofstream(csv) << table;
        const ToolRun run = run_tool({"regress", csv, "--x", "x", "--y", "y", "--plot", chart});
        ASSERT_EQ(run.exit_code, 0) << table << run.err;
        const std::string svg = read_file(chart);
        // Counts the characters that are neither printable ASCII nor a line feed. Both ends of the
        // range are tested, so a byte above 127 is caught whether char is signed (it is then below
        // the blank) or unsigned (above the tilde).
        EXPECT_EQ(std::count_if(svg.begin(), svg.end(),
                                [](char c) { return (c < ' ' || c > '~') && c != '\n'; }),
                  0)
            << table;
        // The closing tag and its line feed are 7 characters, so finding them at size - 7 means
        // that nothing follows them.
        EXPECT_EQ(svg.rfind("</svg>\n"), svg.size() - 7) << table;
        if (std::system("command -v rsvg-convert >/dev/null 2>&1") == 0) {
            EXPECT_EQ(std::system(("rsvg-convert -o '" + chart + ".png' '" + chart + "'").c_str()),
                      0)
                << table;
        }
    }
}

// `text` with every `from` character replaced by `to`.
std::string replaced(std::string text, char from, char to)
{
    // `text` is a parameter passed by value, so the caller's string stays as it was and calls can
    // be nested.
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// Each row of `csv` after a row name, as R's write.csv (a quoted empty
// header field, quoted row numbers from 1) or pandas' to_csv (an empty
// header field, row numbers from 0, no line end after the last row) write it.
std::string with_row_names(const std::string &csv, bool as_r)
{
    // The text "x,y\n10,8.04\n" becomes "\"\",x,y\n\"1\",10,8.04\n" in R's form and
    // ",x,y\n0,10,8.04" in that of pandas.
    std::istringstream lines(csv);
    std::string text;
    // The header line uses up the starting value, so that the first data row gets number 1 for R
    // and 0 for pandas.
    int row = as_r ? 0 : -1;
    for (std::string line; std::getline(lines, line); ++row) {
        // The condition holds for the header line alone, row 0 for R and row -1 for pandas, and
        // leaves its name empty.
        const std::string name = row < (as_r ? 1 : 0) ? "" : std::to_string(row);
        text += (as_r ? "\"" + name + "\"" : name) + "," + line + "\n";
    }
    // Drops the last line feed. `csv` must have at least one line, as pop_back needs a string that
    // is not empty.
    if (!as_r) {
        text.pop_back();
    }
    return text;
}

// Runs each command once on the plain file and then on the same data in each dialect through
// standard input. The output must be identical to the character, so a dialect may not change a
// value, a count or the way a column is named.
TEST(Commands, ReadStandardInputInTheDialectsOfRPandasAndSpreadsheets)
{
    const std::string folder = scratch_folder("dialects_on_standard_input");
    const std::string plain = read_file(data_file("anscombe1.csv"));
    // In the semicolon case the order of the replacements matters: "10,8.04" first becomes
    // "10;8.04" and then "10;8,04". The other way round, the decimal commas would be turned into
    // semicolons too. Only the decimal comma and the tab case pass options; the others must be
    // recognised from the text.
    const struct {
        const char *case_name;
        std::string text;
        std::vector<std::string> options;
    } dialects[] = {
        {"R write.csv", with_row_names(plain, true), {}},
        {"pandas to_csv", with_row_names(plain, false), {}},
        {"semicolons and decimal commas",
         replaced(replaced(plain, ',', ';'), '.', ','),
         {"--decimal-comma"}},
        {"tabs, given", replaced(plain, ',', '\t'), {"--delimiter", "tab"}},
        {"blank lines at the end", plain + "\n\r\n \n", {}},
    };
    const std::vector<std::string> commands[] = {
        {"regress", "--x", "x", "--y", "y", "--residuals"},
        {"autocorrelation", "--column", "y", "--max-lag", "3"},
        {"ellipse", "--x", "x", "--y", "y", "--confidence", "0.95", "--points", "8"},
    };
    for (const auto &command : commands) {
        std::vector<std::string> from_file = command;
        // The input goes right after the command's name, at index 1; the line below that puts "-"
        // there relies on this position.
        from_file.insert(from_file.begin() + 1, data_file("anscombe1.csv"));
        from_file.insert(from_file.end(), {"--format", "json"});
        const ToolRun expected = run_tool(from_file);
        ASSERT_EQ(expected.exit_code, 0) << expected.err;
        for (const auto &dialect : dialects) {
            const std::string input = folder + "/input.csv";
            // Binary mode keeps the carriage returns and line feeds just as the dialect has them.
            // The file is overwritten for each dialect and closed at the end of the statement,
            // before the tool reads it.
            std::ofstream(input, std::ios::binary) << dialect.text;
            std::vector<std::string> from_input = from_file;
            // "-" in place of the path makes the tool read standard input, to which the last
            // argument of run_tool below connects the file.
            from_input[1] = "-";
            from_input.insert(from_input.end(), dialect.options.begin(), dialect.options.end());
            const ToolRun run = run_tool(from_input, "", input);
            EXPECT_EQ(run.exit_code, 0)
                << command[0] << ", " << dialect.case_name << ": " << run.err;
            EXPECT_EQ(run.out, expected.out) << command[0] << ", " << dialect.case_name;
        }
    }
    // Messages name standard input where they would name the file.
    const ToolRun refused =
        run_tool({"regress", "-", "--x", "x", "--y", "y"}, "", data_file("not_a_number.csv"));
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.err, "zeptrend: standard input, line 3, column 2 (\"y\"): \"abc\" is not a "
                           "finite number\n");
}

// Well-formed commands whose data cannot be used. Such failures have exit code 1, while mistakes
// in the command itself have 2 and are tested further down.
TEST(Commands, RefuseBadInputWithTheReasonAndExitCode1)
{
    // The messages are complete, with the line feed at their end. In the pairs.csv case the three
    // exclusions add up: a row is left out if it matches one of them, and the 2 rows that match
    // none are fewer than the 3 needed. The ellipse of a constant column is refused for lack of a
    // correlation, so its message points to the option that supplies one.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"regress", data_file("missing.csv"), "--x", "x", "--y", "y"},
         "zeptrend: cannot open " + data_file("missing.csv") + ": No such file or directory\n"},
        {{"regress", data_file("extra_field.csv"), "--x", "x", "--y", "y"},
         "zeptrend: " + data_file("extra_field.csv") +
             ", line 3, column 3: 3 fields, but the header has 2\n"},
        {{"autocorrelation", data_file("unterminated_quote.csv"), "--column", "y", "--max-lag",
          "2"},
         "zeptrend: " + data_file("unterminated_quote.csv") +
             ", line 3, column 2: a quoted field is not closed\n"},
        {{"regress", data_file("not_a_number.csv"), "--x", "x", "--y", "y"},
         "zeptrend: " + data_file("not_a_number.csv") +
             ", line 3, column 2 (\"y\"): \"abc\" is not a finite number\n"},
        {{"regress", data_file("anscombe1.csv"), "--x", "hour", "--y", "y"},
         "zeptrend: " + data_file("anscombe1.csv") +
             ": no column \"hour\"; the columns are x, y\n"},
        {{"regress", data_file("two_points.csv"), "--x", "x", "--y", "y"},
         "zeptrend: too few points: the regression needs at least 3 included points, " +
             data_file("two_points.csv") + " has 2\n"},
        {{"regress", data_file("pairs.csv"), "--x", "width", "--y", "height", "--exclude-where",
          "batch=C", "--exclude-where", "batch=A", "--exclude-where", "width=5.0"},
         "zeptrend: too few points: the regression needs at least 3 included points, " +
             data_file("pairs.csv") + " has 2\n"},
        {{"regress", data_file("constant_x.csv"), "--x", "x", "--y", "y"},
         "zeptrend: no line can be fitted: every included value of x is the same\n"},
        {{"autocorrelation", data_file("two_points.csv"), "--column", "y", "--max-lag", "3"},
         "zeptrend: too few values: autocorrelation needs at least 3, " +
             data_file("two_points.csv") + " has 2 in y\n"},
        {{"autocorrelation", data_file("constant_x.csv"), "--column", "x", "--max-lag", "3"},
         "zeptrend: no autocorrelation: every value of x is the same\n"},
        {{"ellipse", data_file("two_points.csv"), "--x", "x", "--y", "y", "--confidence", "0.95",
          "--points", "8"},
         "zeptrend: too few points: the ellipse needs at least 3 pairs, " +
             data_file("two_points.csv") + " has 2\n"},
        {{"ellipse", data_file("constant_x.csv"), "--x", "x", "--y", "y", "--confidence", "0.95",
          "--points", "8"},
         "zeptrend: the correlation of x and y does not exist, as one of them is constant; give "
         "one with --correlation\n"},
        // Its outline reaches beyond the largest double: it used to be written as
        // infinite coordinates.
        {{"ellipse", data_file("near_largest_double.csv"), "--x", "x", "--y", "y", "--confidence",
          "95", "--points", "8", "--correlation", "0.5"},
         "zeptrend: the ellipse cannot be formed for these values at confidence 95\n"},
    };
    for (const auto &c : cases) {
        const ToolRun run = run_tool(c.arguments);
        // EXPECT rather than ASSERT here and below, so that one wrong message does not keep the
        // remaining cases from running.
        EXPECT_EQ(run.exit_code, 1) << c.message;
        EXPECT_EQ(run.err, c.message);
        // A script that reads standard output must not get half a report, so the refusal has to
        // come before anything is written there.
        EXPECT_EQ(run.out, "") << "no table for a refused computation: " << c.message;
    }
}

// Covers commands that are refused for how they are written, and the requests for information that
// succeed without computing anything.
TEST(Commands, BadUsageExitsWith2AndHelpAndVersionWith0)
{
    // The texts are parts of the output, long enough to tell one refusal from another. The limits
    // lie close to accepted values: 3 outline points are refused here while another test gets by
    // with 4, and a confidence of 0 is neither a fraction nor a percentage. ZEPTREND_VERSION has
    // to be a string literal, since it is joined to its neighbours at compile time.
    const struct {
        std::vector<std::string> arguments;
        int exit_code;
        const char *expected_text; // in standard output or standard error
    } cases[] = {
        {{}, 2, "zeptrend: a command is required; the commands are import, list, export, trend, "},
        {{"plot"}, 2, "zeptrend: unknown command \"plot\"; the commands are import, list, "},
        {{"regres", data_file("anscombe1.csv")},
         2,
         "zeptrend: unknown command \"regres\" (did you mean \"regress\"?); the commands are "},
        {{"regress", data_file("anscombe1.csv"), "--x", "x"}, 2, "--y is required"},
        // A mistyped option is named before the option it was meant to give
        // is missed.
        {{"regress", data_file("anscombe1.csv"), "--x", "x", "--yy", "y"},
         2,
         "zeptrend: unknown option \"--yy\" (did you mean \"--y\"?)\n"},
        {{"trend", "--stor=none.db"}, 2, "zeptrend: unknown option \"--stor\" (did you mean"},
        {{"regress", data_file("anscombe1.csv"), "--x", "x", "--y", "y", "--format", "xml"},
         2,
         "--format"},
        {{"regress", data_file("anscombe1.csv"), "--x", "x", "--y", "y", "--exclude-where", "x"},
         2,
         "--exclude-where expects COLUMN=VALUE"},
        {{"autocorrelation", data_file("series.csv"), "--column", "value", "--max-lag", "0"},
         2,
         "--max-lag"},
        {{"ellipse", data_file("pairs.csv"), "--x", "width", "--y", "height", "--confidence",
          "0.95", "--points", "3"},
         2,
         "--points"},
        {{"ellipse", data_file("pairs.csv"), "--x", "width", "--y", "height", "--confidence",
          "0.95", "--points", "8", "--correlation", "1.5"},
         2,
         "zeptrend: --correlation: the correlation coefficient is from -1 to 1; 1.5 is not\n"},
        // It used to be drawn at y="nan" in the chart.
        {{"trend", "--store", "none.db", "--characteristic", "gauge", "--statistic", "cpk",
          "--start", "0", "--width", "1", "--intervals", "1", "--capability-reference", "nan"},
         2,
         "zeptrend: --capability-reference: the reference level is a finite number; nan is "
         "not\n"},
        {{"ellipse", data_file("pairs.csv"), "--x", "width", "--y", "height", "--confidence", "0",
          "--points", "8"},
         2,
         "zeptrend: --confidence: the confidence level is a fraction above 0 and below 1 (0.95) "
         "or a percentage from 1 up to, not including, 100 (95); 0 is neither\n"},
        {{"regress", data_file("anscombe1.csv"), "--x", "x", "--y", "y", "--plot", "fit.pdf"},
         2,
         "zeptrend: --plot: a chart is written as SVG or PNG, and fit.pdf ends in neither .svg "
         "nor .png\n"},
        // It used to write CSV text into cars.xlsx.
        {{"regress", data_file("anscombe1.csv"), "--x", "x", "--y", "y", "--output", "cars.xlsx"},
         2,
         "zeptrend: --output: a report is written as CSV (.csv or another name), JSON (.json) or "
         "a text table (.txt), and cars.xlsx names another format; give --format to write one "
         "under that name\n"},
        {{"--help"}, 0, "Exit codes: 0 success"},
        {{"regress", "--help"}, 0, "Examples"},
        {{"--version"}, 0, "zeptrend " ZEPTREND_VERSION "\n"},
    };
    for (const auto &c : cases) {
        const ToolRun run = run_tool(c.arguments);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.expected_text << "\n" << run.out << run.err;
        // Both streams are searched together, so a case need not say which of them carries its
        // text.
        EXPECT_NE((run.out + run.err).find(c.expected_text), std::string::npos)
            << run.out << run.err;
        // A refusal must begin with the program's name, with no other output on standard error
        // before it. Help and version are exempt.
        if (c.exit_code == 2) {
            EXPECT_EQ(run.err.rfind("zeptrend: ", 0), 0u) << run.err;
        }
    }
}

// The ending of the output file's name decides the format unless --format is given. For charts the
// same holds for PNG, also when the ending is in capitals.
TEST(Commands, PickTheReportFormatFromTheFileNameAndWritePng)
{
    const std::string folder = scratch_folder("output_formats");
    const std::vector<std::string> autocorrelation{
        "autocorrelation", data_file("series.csv"), "--column", "value", "--max-lag", "2"};
    // An ending without a known format, .data, falls back to CSV. The last case sets the name
    // against the option: --format csv wins over .JSON.
    const struct {
        const char *file;
        std::vector<std::string> more;
        const char *begins;
    } cases[] = {
        {"report.json", {}, "{"},
        {"report.csv", {}, "values,"},
        {"report.txt", {}, "Series\n"},
        {"report.data", {}, "values,"},
        {"report.JSON", {"--format", "csv"}, "values,"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> arguments = autocorrelation;
        arguments.insert(arguments.end(), {"--output", folder + "/" + c.file});
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        const ToolRun run = run_tool(arguments);
        ASSERT_EQ(run.exit_code, 0) << c.file << ": " << run.err;
        // The first characters are enough to tell the formats apart: a brace for JSON, the header
        // row for CSV and a title for the table.
        EXPECT_EQ(read_file(folder + "/" + c.file).rfind(c.begins, 0), 0u) << c.file;
    }

    std::vector<std::string> arguments = autocorrelation;
    arguments.insert(arguments.end(), {"--plot", folder + "/acf.PNG"});
    const ToolRun run = run_tool(arguments);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string png = read_file(folder + "/acf.PNG");
    // The signature takes 8 bytes, the length and type of the first chunk 4 each, and the width
    // and height 4 each: 24 bytes in all, which the two checks below read.
    ASSERT_GT(png.size(), 24u);
    // PNG files begin with these eight bytes, so this proves that the capital ending produced an
    // image and not SVG text.
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // The IHDR chunk's width and height: the 800 x 500 chart at twice its size.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x06\x40\0\0\x03\xe8", 8));
}

TEST(Commands, ReportAnOutputFileThatCannotBeWritten)
{
    // The data and options are good and only the folder is absent, so the failure belongs to
    // writing. It counts as a failed run with exit code 1, not as bad usage, and the message
    // carries the system's reason.
    const ToolRun run = run_tool({"autocorrelation", data_file("series.csv"), "--column", "value",
                                  "--max-lag", "2", "--output", "/nonexistent/out.csv"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "zeptrend: cannot write /nonexistent/out.csv: No such file or directory\n");
}

} // namespace
