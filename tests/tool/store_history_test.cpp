// What a store keeps of its history, end to end: the import log refuses a
// table imported already unless --again says it is meant, an import into a
// span the store holds is noted, weekly subgroups begin on Monday and a
// trend by month says which of them straddle its months (against R's ISO
// weeks of airquality, tests/tool/data/tables/make_weeks.R), and limits set
// from a date change the limits of the intervals after it and not before.
#include "run_tool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using nlohmann::json;

// The demo's table, and its SHA-256 as coreutils' sha256sum gives it.
const std::string demo_table = std::string(ZEPTREND_SOURCE_DATA) + "/sample/fill_weights.csv";
// Both entries of the import log are compared with this sum, so a change of a single byte in the
// sample, a line ending included, needs a new sum here.
constexpr const char *demo_table_sha256 =
    "27acb4d3f35330d2b89dec50c7ca191525711d28ba0330904f85894bb6e5ddd7";

// SetUp names the store's path but writes no store there. tool() puts that path into its commands,
// so the successive calls of a test build on what the earlier ones stored.
class StoreHistory : public ::testing::Test {
protected:
    void SetUp() override
    {
        // name() is the test's name without its suite: the tests of this suite get folders of
        // their own, while a test of the same name elsewhere that does likewise would share one.
        folder = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        store = folder + "/s.db";
    }

    // Puts the command, the store and the JSON format ahead of the caller's arguments. `store` is
    // read at the call, so a test that assigns it sends its next commands to another store.
    // `input` is the path of a file whose bytes become standard input, not the text itself.
    ToolRun tool(const std::string &command, std::vector<std::string> arguments,
                 const std::string &input = "") const
    {
        arguments.insert(arguments.begin(), {command, "--store", store, "--format", "json"});
        return run_tool(arguments, "", input);
    }

    // The demo's import of its table, with `more` options.
    ToolRun import_demo(const std::string &table, std::vector<std::string> more = {},
                        const std::string &input = "") const
    {
        // The limit history test counts on 490, 510 and 500 as the settings in force from "start"
        // on, and the import log test on the hourly subgroups.
        std::vector<std::string> arguments{
            "--table",          table, "--time",   "time", "--values",      "fill_weight",
            "--subgroup-every", "1h",  "--unit",   "g",    "--lower-limit", "490",
            "--upper-limit",    "510", "--target", "500"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return tool("import", arguments, input);
    }

    // Reports a failed run with its message but does not end the test. Standard output is parsed
    // after exit code 0 alone, because json::parse throws on text that is not JSON; a failed run
    // gives a null value instead.
    json ok(const ToolRun &run) const
    {
        EXPECT_EQ(run.exit_code, 0) << run.err;
        return run.exit_code == 0 ? json::parse(run.out) : json();
    }

    std::string folder;
    std::string store;
};

// R's rows of a CSV of make_weeks.R: its header's names to each row's fields.
std::vector<std::map<std::string, std::string>> r_rows(const std::string &name)
{
    std::istringstream lines(read_file(data_file("tables/" + name)));
    // Splits at commas, also at those within quotes, so the fields of these files must not hold
    // one. getline gives no field after a trailing comma: "a,b," yields two, not three.
    auto fields = [](const std::string &line) {
        std::vector<std::string> out;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, ',');) {
            // A field that opens with a quote loses its first and its last character: a quoted
            // date of 12 characters leaves the 10 of 1973-05-07.
            out.push_back(field.size() > 1 && field.front() == '"'
                              ? field.substr(1, field.size() - 2)
                              : field);
        }
        return out;
    };
    std::string line;
    std::getline(lines, line);
    const std::vector<std::string> header = fields(line);
    std::vector<std::map<std::string, std::string>> rows;
    while (std::getline(lines, line)) {
        const std::vector<std::string> values = fields(line);
        std::map<std::string, std::string> row;
        // Stops at the shorter of the two, so a short row lacks its last columns, and at() in the
        // callers then throws instead of reading an empty text.
        for (std::size_t i = 0; i < header.size() && i < values.size(); ++i) {
            row[header[i]] = values[i];
        }
        rows.push_back(row);
    }
    return rows;
}

TEST_F(StoreHistory, TheDemoTableOnceMoreIsRefusedUntilAgainSaysItIsMeant)
{
    ok(import_demo(demo_table));
    // Read after the first import: the refusals below must leave these bytes as they are, so even
    // a log entry written for a refused import would show.
    const std::string before = read_file(store);

    // The second case feeds the same file through standard input, which shows that the bytes
    // decide and not the name. The message begins with what was given this time and gives the name
    // logged for import 1 in its brackets.
    const struct {
        const char *how;
        std::string table;
        std::string input;
        std::string named;
    } twice[] = {{"by name", demo_table, "", demo_table},
                 {"on standard input", "-", demo_table, "standard input"}};
    for (const auto &c : twice) {
        const ToolRun run = import_demo(c.table, {}, c.input);
        EXPECT_EQ(run.exit_code, 1) << c.how;
        // rfind at position 0 matches the start of the text alone. The message is checked in two
        // parts because the time of import 1 stands between "of " and " UTC" and differs from run
        // to run.
        EXPECT_EQ(
            run.err.rfind("zeptrend: '" + c.named + "' holds the same bytes as import 1 of ", 0),
            0u)
            << run.err;
        EXPECT_NE(run.err.find(" UTC ('" + demo_table +
                               "', 3360 rows, fill_weight); nothing was imported; --again "
                               "imports it once more\n"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(read_file(store), before) << c.how;
    }

    ok(import_demo(demo_table, {"--again"}));
    // Twice 3360: --again adds the rows beside the stored ones and replaces nothing.
    EXPECT_EQ(ok(tool("list", {}))["characteristics"][0]["values"], 6720);
    const json imports = ok(tool("list", {"--imports"}))["imports"];
    // Four imports ran, but the two refused ones left no entry.
    ASSERT_EQ(imports.size(), 2u);
    for (const json &logged : imports) {
        EXPECT_EQ(logged["sha256"], demo_table_sha256);
        EXPECT_EQ(logged["name"], demo_table);
        EXPECT_EQ(logged["rows"], 3360);
        EXPECT_EQ(logged["characteristics"], "fill_weight");
        // 4 to 31 March are 28 days of 24 hours, so 672 hourly subgroups, with five of the 3360
        // values in each on average.
        EXPECT_EQ(logged["subgroups"], 672);
        EXPECT_EQ(logged["values"], 3360);
        EXPECT_EQ(logged["first_time"], "2024-03-04T00:00:00");
        EXPECT_EQ(logged["last_time"], "2024-03-31T23:00:00");
        EXPECT_EQ(logged["subgroup_period"], 3600);
        EXPECT_EQ(logged["period_origin"], "1970-01-01T00:00:00");
    }
    EXPECT_EQ(imports[1]["id"], 2);
}

TEST_F(StoreHistory, RecordFilesAreLoggedAndOnceMoreRefusedUntilAgainSaysItIsMeant)
{
    const std::string records = folder + "/bores.csv";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // tool reads it. Its eight records are one characteristic, one definition, two subgroups and
    // four values; the line with # is not counted among the 8 rows of the log.
    std::ofstream(records, std::ios::binary)
        << "characteristic,1,bore,mm,,,10.2,9.8,10\ndefinition,1,1,each\n"
           "# two subgroups of two\n"
           "subgroup,1,bore,1,0,2,2026-03-02T08:00:00\nvalue,1,1,0,10.01\nvalue,1,2,0,9.98\n"
           "subgroup,2,bore,1,60,2,2026-03-02T09:00:00\nvalue,2,1,0,10.03\nvalue,2,2,0,9.97\n";
    const std::string notes = folder + "/notes.csv";
    std::ofstream(notes, std::ios::binary) << "# nothing but a note\n";
    // Builds the expected messages of the steps and, in the loop, picks out those that meet import
    // 1. The refusal of the notes names import 2 and is therefore spelled out.
    const std::string refused = " holds the same bytes as import 1 of ";

    // The steps share one store, so their order matters. Notes followed by known records leave the
    // log at 1: the refusal drops the notes too, and a later step still finds them new. With
    // --again the records pass the check of their bytes, but their keys are in the store and
    // refuse them.
    const struct {
        const char *how;
        std::vector<std::string> arguments;
        int exit_code;
        std::string error; // what the message holds, "" for none
        size_t logged;     // imports in the log afterwards
    } steps[] = {
        {"the first import", {records}, 0, "", 1},
        {"the same file", {records}, 1, "'" + records + "'" + refused, 1},
        {"the same file after another", {notes, records}, 1, "'" + records + "'" + refused, 1},
        {"the same bytes on standard input", {"-"}, 1, "'standard input'" + refused, 1},
        {"again, where its keys are stored", {records, "--again"}, 1, "duplicate key", 1},
        {"a file of notes", {notes}, 0, "", 2},
        {"the file of notes once more",
         {notes},
         1,
         "'" + notes + "' holds the same bytes as import 2 of ",
         2},
        {"the file of notes again", {notes, "--again"}, 0, "", 3},
    };
    for (const auto &c : steps) {
        // Compared in the steps that expect an error; the first step, before which nothing is
        // stored, expects none.
        const std::string before = read_file(store);
        const ToolRun run = tool("import", c.arguments, c.arguments[0] == "-" ? records : "");
        EXPECT_EQ(run.exit_code, c.exit_code) << c.how << ": " << run.err;
        if (c.error.empty()) {
            EXPECT_EQ(run.err, "") << c.how;
        } else {
            EXPECT_NE(run.err.find(c.error), std::string::npos) << c.how << ": " << run.err;
            EXPECT_EQ(read_file(store), before) << c.how;
        }
        // Where import 1 is met, the message must give its logged name, rows and characteristic,
        // also when the bytes came through standard input.
        if (c.error.find(refused) != std::string::npos) {
            EXPECT_NE(run.err.find(" UTC ('" + records +
                                   "', 8 rows, bore); nothing was imported; --again imports it "
                                   "once more\n"),
                      std::string::npos)
                << c.how << ": " << run.err;
        }
        EXPECT_EQ(ok(tool("list", {"--imports"}))["imports"].size(), c.logged) << c.how;
    }

    // The four values of the first step; no later step added one.
    EXPECT_EQ(ok(tool("list", {}))["characteristics"][0]["values"], 4);
    const json imports = ok(tool("list", {"--imports"}))["imports"];
    ASSERT_EQ(imports.size(), 3u);
    const json &logged = imports[0];
    EXPECT_EQ(logged["id"], 1);
    EXPECT_EQ(logged["name"], records);
    EXPECT_EQ(logged["rows"], 8);
    EXPECT_EQ(logged["characteristics"], "bore");
    EXPECT_EQ(logged["subgroups"], 2);
    EXPECT_EQ(logged["values"], 4);
    EXPECT_EQ(logged["first_time"], "2026-03-02T08:00:00");
    EXPECT_EQ(logged["last_time"], "2026-03-02T09:00:00");
    // Record files state their subgroups themselves, so there is no period to log.
    EXPECT_EQ(logged["subgroup_period"], nullptr);
    // 256 bits written as hexadecimal digits of four bits each.
    EXPECT_EQ(logged["sha256"].get<std::string>().size(), 64u);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(imports[i]["name"], notes);
        EXPECT_EQ(imports[i]["rows"], 0);
        EXPECT_EQ(imports[i]["sha256"], imports[1]["sha256"]);
    }
}

TEST_F(StoreHistory, AnImportIntoASpanTheStoreHoldsIsNotedNotRefused)
{
    // The three texts differ, so the import log refuses none of them. 08:30 lies between the
    // stored 08:00 and 09:00 and is noted; 5 March lies after the stored span and is not.
    const struct {
        const char *name;
        const char *text;
        std::string note; // "": none
    } imports[] = {
        {"first.csv", "t,w\n2024-03-04 08:00,1\n2024-03-04 09:00,2\n", ""},
        {"late.csv", "t,w\n2024-03-04 08:30,3\n",
         "the subgroups of w from 2024-03-04T08:30:00 to 2024-03-04T08:30:00 fall within the "
         "time span the store holds of it already (2024-03-04T08:00:00 to 2024-03-04T09:00:00); "
         "they are added beside the stored ones"},
        {"after.csv", "t,w\n2024-03-05 08:00,4\n", ""},
    };
    for (const auto &c : imports) {
        const std::string table = folder + "/" + c.name;
        std::ofstream(table, std::ios::binary) << c.text;
        const json report = ok(tool("import", {"--table", table, "--time", "t", "--values", "w"}));
        if (c.note.empty()) {
            EXPECT_FALSE(report.contains("notes")) << c.name;
        } else {
            ASSERT_TRUE(report.contains("notes")) << c.name;
            EXPECT_EQ(report["notes"][0]["note"], c.note);
        }
    }
    // Two, one and one: the row that was noted is stored as well.
    EXPECT_EQ(ok(tool("list", {}))["characteristics"][0]["values"], 4);
}

TEST_F(StoreHistory, WeeklySubgroupsBeginOnMondayAndAMonthlyTrendNamesThoseThatStraddle)
{
    const std::string table = data_file("tables/airquality_dated.csv");
    ok(tool("import",
            {"--table", table, "--time", "date", "--values", "Ozone", "--subgroup-every", "1w"}));
    const json logged = ok(tool("list", {"--imports"}))["imports"][0];
    // 7 * 24 * 3600 seconds.
    EXPECT_EQ(logged["subgroup_period"], 604800);
    // 1970-01-01 was a Thursday, so the origin of the weeks lies three days before it.
    EXPECT_EQ(logged["period_origin"], "1969-12-29T00:00:00"); // a Monday

    // Each week's values, as R's ISO weeks hold them.
    std::map<std::string, int> trended;
    const json weekly = ok(tool("trend", {"--characteristic", "Ozone", "--statistic", "mean",
                                          "--every", "1w", "--from", "1973-04-30"}));
    for (const json &e : weekly["elements"]) {
        // The trend also returns weeks without a value, with a count of 0; R's table lists none of
        // them, so they are left out before the comparison.
        if (e["count"] != 0) {
            trended[e["start_time"].get<std::string>().substr(0, 10)] = e["count"];
        }
    }
    std::map<std::string, int> weeks;
    for (const auto &row : r_rows("weeks.csv")) {
        weeks[row.at("monday")] = std::stoi(row.at("count"));
    }
    // Equal maps need equal Mondays as well as equal counts, so weeks shifted by a day would fail
    // here.
    EXPECT_EQ(trended, weeks);

    // By month: each week counts whole in the month of its first value, and
    // the trend says how many of them reach into another month.
    const std::string chart = folder + "/months.svg";
    const ToolRun months =
        tool("trend", {"--characteristic", "Ozone", "--statistic", "mean", "--every", "1mo",
                       "--from", "1973-05-01", "--plot", chart});
    const json elements = ok(months)["elements"];
    const auto expected = r_rows("months.csv");
    ASSERT_EQ(elements.size(), expected.size());
    int straddling = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(elements[i]["count"], std::stoi(expected[i].at("count"))) << i;
        EXPECT_EQ(elements[i]["straddling"], std::stoi(expected[i].at("straddling"))) << i;
        // The note gives one total for the whole trend, so the months are added up.
        straddling += std::stoi(expected[i].at("straddling"));
    }
    const std::string note = std::to_string(straddling) +
                             " subgroups of Ozone straddle the bounds of their intervals: their "
                             "periods, as the import grouped them, reach beyond the interval of "
                             "their first value, and each counts whole in that interval";
    // Compares the whole of standard error, so a second note would fail. The chart carries the
    // same sentence without the program's name before it.
    EXPECT_EQ(months.err, "zeptrend: " + note + "\n");
    EXPECT_NE(read_file(chart).find(">" + note + "</text>"), std::string::npos);
}

TEST_F(StoreHistory, WeeksBeginOnTheDayThatWeekStartNames)
{
    const std::string table = data_file("tables/airquality_dated.csv");
    ok(tool("import", {"--table", table, "--time", "date", "--values", "Ozone", "--subgroup-every",
                       "1w", "--week-start", "thursday"}));
    const json elements = ok(tool("trend", {"--characteristic", "Ozone", "--statistic", "mean",
                                            "--every", "1w", "--week-start", "thu", "--from",
                                            "1973-04-26", "--intervals", "2"}))["elements"];
    // 1973-05-01 was a Tuesday: the week from Thursday 1973-04-26 holds two
    // days of values, 41 and 36.
    EXPECT_EQ(elements[0]["count"], 2);
    // (41 + 36) / 2.
    EXPECT_EQ(elements[0]["result"], 38.5);
    // Without --week-start the trend counts from Monday, although this store was grouped from
    // Thursday: the option has to be given to both commands.
    const ToolRun monday = tool("trend", {"--characteristic", "Ozone", "--statistic", "mean",
                                          "--every", "1w", "--from", "1973-04-26"});
    EXPECT_EQ(monday.exit_code, 2);
    EXPECT_EQ(monday.err, "zeptrend: --every 1w counts weeks from Monday (--week-start names "
                          "another day), so --from 1973-04-26 must be a Monday at 00:00:00 UTC\n");
}

TEST_F(StoreHistory, LimitsSetFromADateChangeTheLimitsAfterItAndNotBefore)
{
    ok(import_demo(demo_table));
    // The same data under each of the two settings alone, as references.
    const std::string original = store;
    // tool() reads this member, so the reference runs go to a second store until the path is put
    // back, and the history of the first stays untouched.
    store = folder + "/reference.db";
    ok(import_demo(demo_table));
    const std::vector<std::string> weekly_cpk{
        "--characteristic", "fill_weight", "--statistic", "cpk",
        "--every",          "1w",          "--from",      "2024-03-04"};
    const json before = ok(tool("trend", weekly_cpk))["elements"];
    std::vector<std::string> narrower = weekly_cpk;
    // Given to the trend, the limits hold for that run alone, so the reference store gives the
    // figures of both settings.
    narrower.insert(narrower.end(), {"--lsl", "495", "--usl", "505"});
    const json after = ok(tool("trend", narrower))["elements"];
    store = original;

    const json history = ok(tool("set", {"--characteristic", "fill_weight", "--from", "2024-03-18",
                                         "--lsl", "495", "--usl", "505"}));
    // The settings of the import, in force from the start, and those from 18 March.
    ASSERT_EQ(history["limit_history"].size(), 2u);
    const json listed = ok(tool("list", {"--history"}))["limit_history"];
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["from"], "start");
    EXPECT_EQ(listed[0]["upper_limit"], 510.0);
    EXPECT_EQ(listed[1]["from"], "2024-03-18T00:00:00");
    EXPECT_EQ(listed[1]["upper_limit"], 505.0);
    // `set` named the two limits alone; the target of the import carries over into the new entry.
    EXPECT_EQ(listed[1]["target"], 500.0);
    const json current = ok(tool("list", {}))["characteristics"][0];
    // Without --history, list shows the latest settings.
    EXPECT_EQ(current["lower_limit"], 495.0);
    EXPECT_EQ(current["upper_limit"], 505.0);

    const json elements = ok(tool("trend", weekly_cpk))["elements"];
    ASSERT_EQ(elements.size(), 4u);
    for (std::size_t week = 0; week < 4; ++week) {
        // The weeks begin on 4, 11, 18 and 25 March, so index 2 is the first under the new limits.
        const bool changed = week >= 2;
        EXPECT_EQ(elements[week]["lsl"], changed ? 495.0 : 490.0) << week;
        EXPECT_EQ(elements[week]["usl"], changed ? 505.0 : 510.0) << week;
        // The same values under the same limits give the same double, so the results are compared
        // exactly.
        EXPECT_EQ(elements[week]["result"], (changed ? after : before)[week]["result"]) << week;
    }
    // The chart of the means draws the USL in steps from 510 to 505,
    // labelled with the latest, and the LSL from 490 to 495.
    const std::string chart = folder + "/means.svg";
    const json means =
        ok(tool("trend", {"--characteristic", "fill_weight", "--statistic", "mean", "--every", "1w",
                          "--from", "2024-03-04", "--plot", chart}));
    EXPECT_EQ(means["elements"][1]["usl"], 510.0);
    EXPECT_EQ(means["elements"][2]["usl"], 505.0);
    const std::string svg = read_file(chart);
    EXPECT_NE(svg.find(">USL 505</text>"), std::string::npos);
    EXPECT_NE(svg.find(">LSL 495</text>"), std::string::npos);
    EXPECT_EQ(svg.find(">USL 510</text>"), std::string::npos);

    // A month within which they changed says so.
    const ToolRun monthly = tool("trend", {"--characteristic", "fill_weight", "--statistic", "cpk",
                                           "--every", "1mo", "--from", "2024-03-01"});
    ok(monthly);
    // The month begins before 18 March, so 490 and 510 serve for the whole of it, and the note
    // says so.
    EXPECT_EQ(monthly.err, "zeptrend: the limits of fill_weight change within the interval from "
                           "2024-03-01T00:00:00 to 2024-04-01T00:00:00 (from 2024-03-18T00:00:00 "
                           "on); its figures use the limits in force at its start\n");
}

// individuals and subgroup-means take every element unless --intervals
// limits them, and draw them at their times when the keys count time.
TEST_F(StoreHistory, PerValueTrendsTakeEveryElementAtItsTime)
{
    const std::string table = folder + "/dated.csv";
    // Two values in the hour from 08:00, two in that from 09:00 and one in that from 10:00: five
    // individuals and three subgroup means.
    std::ofstream(table) << "t,w\n2024-03-04 08:00,1\n2024-03-04 08:10,3\n2024-03-04 09:00,2\n"
                            "2024-03-04 09:30,5\n2024-03-04 10:00,4\n";
    ok(tool("import",
            {"--table", table, "--time", "t", "--values", "w", "--subgroup-every", "1h"}));
    const struct {
        const char *statistic;
        std::size_t elements;
    } cases[] = {{"individuals", 5}, {"subgroup-means", 3}};
    for (const auto &c : cases) {
        const std::string chart = folder + "/" + c.statistic + ".svg";
        const ToolRun run =
            tool("trend", {"--characteristic", "w", "--statistic", c.statistic, "--plot", chart});
        EXPECT_EQ(ok(run)["elements"].size(), c.elements) << c.statistic;
        EXPECT_EQ(run.err, "") << c.statistic;
        // The title of a time axis, which shows that the elements are not drawn by their number.
        EXPECT_NE(read_file(chart).find(">recorded at (UTC)</text>"), std::string::npos)
            << c.statistic;
    }
}

} // namespace
