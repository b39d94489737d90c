// zeptrend import --table on the plain tables of R, pandas and spreadsheets
// (tests/tool/data/tables, written by make_tables.R there): each imports in
// one command, and its trend of interval means gives the means that R's
// tapply and aggregate give on the same data (means.csv, from the same
// script).
#include "run_tool.h"
#include "scratch_store_test.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace {

using nlohmann::json;

// R's means per table and characteristic, by interval number from 1.
using Means = std::map<std::pair<std::string, std::string>, std::map<int, double>>;

// Reads the four columns table, characteristic, interval and mean in that order, without handling
// quotes. stoi and stod throw on a malformed or empty field, so a damaged reference file fails the
// test instead of giving zeros.
Means r_means()
{
    std::istringstream lines(read_file(data_file("tables/means.csv")));
    Means means;
    std::string line;
    std::getline(lines, line); // header
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string table, characteristic, interval, mean;
        std::getline(fields, table, ',');
        std::getline(fields, characteristic, ',');
        std::getline(fields, interval, ',');
        std::getline(fields, mean, ',');
        // Intervals for which R gives no mean have no entry, which the test relies on when it
        // compares the number of intervals found.
        means[{table, characteristic}][std::stoi(interval)] = std::stod(mean);
    }
    return means;
}

// One table of R with the options that import it and the trend that must reproduce R's means. The
// test reads the fields by position and by name, so they have to agree with one another.
struct TableCase {
    const char *table; // as in means.csv
    // Added after the store and format options. The test also searches them for --time to learn
    // whether the keys must count time.
    std::vector<std::string> import;
    // In the order in which list returns them, since the test compares by position.
    std::vector<std::string> characteristics;
    std::vector<std::string> intervals; // --start, --width, --intervals
    // Needs an entry for each imported characteristic, also for a count of 0, because the test
    // looks them up with at(), which throws on an unknown name.
    std::map<std::string, int64_t> missing;
};

// The intervals follow from the keys. Without --time the subgroups are numbered from 1: five
// months give 1 to 5, and the 31 girths in fives give 7 subgroups, the last with one value. For
// plant_growth a single interval of width 10 takes keys 1 to 10, so its mean is that of the whole
// group. For beaver, 20 intervals of 60 minutes reach from 08:00 to 04:00 of the next day.
const TableCase table_cases[] = {
    {"airquality",
     {"--table", data_file("tables/airquality.csv"), "--values", "Ozone,Temp", "--subgroup",
      "Month"},
     {"Ozone", "Temp"},
     {"1", "1", "5"},
     {{"Ozone", 37}, {"Temp", 0}}},
    // Yearly means: 365-day intervals from 1959-01-01 drift by a day per leap
    // year, too little to move a monthly value into another year.
    {"co2",
     {"--table", data_file("tables/co2.csv"), "--time", "date", "--values", "co2", "--key-unit",
      "day", "--key-origin", "1959-01-01"},
     {"co2"},
     {"0", "365", "10"},
     {{"co2", 0}}},
    // Hourly subgroups and hourly intervals from 1990-12-12T08:00, minute 11016480.
    {"beaver",
     {"--table", data_file("tables/beaver_pandas.csv"), "--time", "time", "--values", "temp",
      "--subgroup-every", "1h"},
     {"temp"},
     {"11016480", "60", "20"},
     {{"temp", 2}}},
    {"plant_growth",
     {"--table", data_file("tables/plant_growth.csv"), "--decimal-comma", "--characteristic-column",
      "group", "--value-column", "weight"},
     {"ctrl", "trt1", "trt2"},
     {"1", "10", "1"},
     {{"ctrl", 0}, {"trt1", 0}, {"trt2", 0}}},
    {"trees",
     {"--table", data_file("tables/trees.tsv"), "--values", "Girth", "--subgroup-size", "5"},
     {"Girth"},
     {"1", "1", "7"},
     {{"Girth", 0}}},
};

class TableImport : public ::testing::TestWithParam<TableCase> {};

// Makes one test per table, so a failure in one does not hide the others.
INSTANTIATE_TEST_SUITE_P(RealTables, TableImport, ::testing::ValuesIn(table_cases),
                         [](const auto &table_case) {
                             // GoogleTest accepts letters, digits and underscores in these names
                             // and needs them to be distinct, so a new case's table name must keep
                             // to that.
                             return std::string(table_case.param.table);
                         });

TEST_P(TableImport, GivesTheIntervalMeansOfR)
{
    const TableCase &c = GetParam();
    // A folder per table, so the cases share no store and may run in any order.
    const std::string store = scratch_folder(std::string("table_import_") + c.table) + "/s.db";
    std::vector<std::string> import{"import", "--store", store, "--format", "json"};
    import.insert(import.end(), c.import.begin(), c.import.end());
    const ToolRun imported = run_tool(import);
    ASSERT_EQ(imported.exit_code, 0) << imported.err;
    const json report = json::parse(imported.out);
    for (const json &row : report["imported"]) {
        // at() throws if the report names a characteristic that the case does not list, so an
        // unexpected one cannot pass unnoticed.
        EXPECT_EQ(row["missing"], c.missing.at(row["name"])) << row.dump();
    }

    // list shows each characteristic with what its keys count.
    const ToolRun list = run_tool({"list", "--store", store, "--format", "json"});
    ASSERT_EQ(list.exit_code, 0) << list.err;
    const json listed = json::parse(list.out)["characteristics"];
    // Asserted, because the loop below uses the same index for both lists.
    ASSERT_EQ(listed.size(), c.characteristics.size());
    // The presence of --time decides what list must show: a key unit with it, null without it,
    // where the keys number the subgroups.
    const bool time_based = std::find(c.import.begin(), c.import.end(), "--time") != c.import.end();
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i]["name"], c.characteristics[i]);
        EXPECT_EQ(listed[i]["key_unit"].is_null(), !time_based) << listed[i].dump();
        // Also a table without time stamps gets a first time, though its keys do not count time.
        EXPECT_EQ(listed[i]["first_time"].is_null(), false) << listed[i].dump();
    }

    const Means means = r_means();
    for (const std::string &characteristic : c.characteristics) {
        // The intervals are given in units of the keys, so the same three numbers mean months,
        // days, minutes or subgroup numbers depending on the case.
        const ToolRun trend =
            run_tool({"trend", "--store", store, "--characteristic", characteristic, "--statistic",
                      "mean", "--start", c.intervals[0], "--width", c.intervals[1], "--intervals",
                      c.intervals[2], "--format", "json"});
        ASSERT_EQ(trend.exit_code, 0) << trend.err;
        const json elements = json::parse(trend.out)["elements"];
        const auto &expected = means.at({c.table, characteristic});
        std::map<int, double> found;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            // An interval without values has a null result. It is skipped, as R's file has no row
            // for it, and the sizes compared below then match.
            if (!elements[i]["result"].is_null()) {
                // The elements count from 0, R's intervals from 1.
                found[static_cast<int>(i) + 1] = elements[i]["result"].get<double>();
            }
        }
        ASSERT_EQ(found.size(), expected.size()) << characteristic << ": " << trend.out;
        for (const auto &[interval, mean] : expected) {
            // The tolerance is relative, 1e-13 of the mean: about 7.8e-12 for a mean of 78. It
            // leaves room for rounding in a different order of summation and for little else. An
            // interval missing from `found` would be inserted as 0 here and fail.
            EXPECT_NEAR(found[interval], mean, 1e-13 * std::abs(mean))
                << c.table << " " << characteristic << " interval " << interval;
        }
    }
}

} // namespace

namespace {

// Runs imports against the one store of the test's folder. The tests that need an empty store for
// each of their cases remove the file themselves before importing.
class TableImportFiles : public ScratchStoreTest {
protected:
    // Puts the command, store and JSON format ahead of the arguments. `input` is the path of a
    // file to feed to standard input, which the callers get from write().
    ToolRun import(std::vector<std::string> arguments, const std::string &input = "") const
    {
        arguments.insert(arguments.begin(), {"import", "--store", store, "--format", "json"});
        return run_tool(arguments, "", input);
    }
};

TEST_F(TableImportFiles, StandardInputSettingsMissingTokensAndALaterImportThatAddsRows)
{
    // Semicolons separate the fields because the numbers have decimal commas. The time stamps mix
    // a space and a T, an offset and a Z within one column, and "-" stands for a missing reading
    // through --na.
    const std::string first = write("first.csv", "time;gauge;reading\n"
                                                 "2024-03-04 08:00;bore;10,02\n"
                                                 "2024-03-04 08:01;bore;-\n"
                                                 "2024-03-04T08:02:30+01:00;bore;9,98\n"
                                                 "2024-03-04 08:03Z;shaft;25,001\n");
    // The limits here have decimal commas as well, as --decimal-comma holds for both files. The
    // empty fields of shaft leave it without limits and target.
    const std::string settings = write("settings.csv", "name;unit;lower_limit;upper_limit;target\n"
                                                       "bore;mm;9,9;10,1;10\n"
                                                       "shaft;mm;;;\n");
    ToolRun run = import({"--table", "-", "--time", "time", "--characteristic-column", "gauge",
                          "--value-column", "reading", "--decimal-comma", "--na", "-",
                          "--characteristics", settings, "--subgroup-size", "2"},
                         first);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    json report = json::parse(run.out);
    EXPECT_EQ(report["import"]["table"], "standard input");
    // A missing reading keeps its place in a subgroup: the rows 10.02 and "-" of bore fill the
    // first subgroup of two, and 9.98 begins a second. Counting values alone would have put both
    // into one.
    EXPECT_EQ(report["imported"], json::parse(R"([
        {"name": "bore", "subgroups": 2, "values": 2, "missing": 1},
        {"name": "shaft", "subgroups": 1, "values": 1, "missing": 0}])"));

    // The same characteristics again: new subgroups follow the stored ones.
    const std::string second =
        write("second.csv", "time,bore\n2024-03-04 09:00,10.01\n2024-03-04 09:01,NA\n");
    // The unit has to agree with the stored "mm", since an import with another unit is refused. No
    // grouping option is given, and the delimiter is now a comma.
    run = import({"--table", second, "--time", "time", "--values", "bore", "--unit", "mm"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    report = json::parse(run.out);
    // One subgroup more for bore, not two: the row with NA has no other value beside it and forms
    // none. The report covers the whole store, so shaft is listed although this import did not
    // touch it.
    EXPECT_EQ(report["characteristics"], json::parse(R"([
        {"id": 1, "name": "bore", "unit": "mm", "subgroups": 3, "values": 3},
        {"id": 2, "name": "shaft", "unit": "mm", "subgroups": 1, "values": 1}])"));

    // Asks for ten individuals where the store holds three; the trend returns the three, with no
    // empty elements after them.
    const ToolRun trend =
        run_tool({"trend", "--store", store, "--characteristic", "bore", "--statistic",
                  "individuals", "--intervals", "10", "--format", "json"});
    ASSERT_EQ(trend.exit_code, 0) << trend.err;
    std::vector<double> values;
    const json elements = json::parse(trend.out)["elements"];
    for (const json &element : elements) {
        values.push_back(element["result"].get<double>());
    }
    // 08:02:30+01:00 is 07:02:30 UTC, so its subgroup comes first in key order.
    EXPECT_EQ(values, (std::vector<double>{9.98, 10.02, 10.01}));
}

// The number of a period is kept apart from the interval key, so it may exceed 32 bits while the
// key, counted in a larger unit, does not. Periods before the origin have negative numbers and
// must be rounded down.
TEST_F(TableImportFiles, PeriodsFormSubgroupsBeforeTheOriginAndBeyond2038)
{
    const struct {
        const char *case_name;
        std::string times;
        std::vector<std::string> options;
        // With rounding down, 23:30 and 23:59 fall into hour -1 and 00:10 into hour 0, which gives
        // 2 and 1. Rounding towards zero would put all three into hour 0 and give a single 3.
        std::vector<int64_t> sizes; // of the subgroups, in the order of the table
    } cases[] = {
        // Periods of seconds pass 2^31 in 2038.
        {"seconds in 2040",
         "2040-01-01 00:00:00\n2040-01-01 00:00:00\n2040-01-01 00:00:01\n",
         {"--subgroup-every", "1s", "--key-unit", "hour"},
         {2, 1}},
        // The hour before the origin is a period of its own.
        {"hours around the origin",
         "2023-12-31 23:30\n2023-12-31 23:59\n2024-01-01 00:10\n",
         {"--subgroup-every", "1h", "--key-origin", "2024-01-01"},
         {2, 1}},
    };
    for (const auto &c : cases) {
        // The cases use the same characteristic, so what an earlier one stored would be counted
        // among the subgroups of the next.
        std::filesystem::remove(store);
        std::string table = "t,w\n";
        std::istringstream times(c.times);
        for (std::string time; std::getline(times, time);) {
            // The values are alike because the grouping alone is tested.
            table += time + ",1\n";
        }
        std::vector<std::string> arguments{
            "--table", write("periods.csv", table), "--time", "t", "--values", "w"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolRun run = import(arguments);
        ASSERT_EQ(run.exit_code, 0) << c.case_name << ": " << run.err;
        const ToolRun exported =
            run_tool({"export", "--store", store, "--characteristic", "w", "--format", "json"});
        const json rows = json::parse(exported.out)["values"];
        // Counts the exported rows of each subgroup id. The map orders them by id, and as ids are
        // given in the order of the table, the sizes come out in that order too.
        std::map<int64_t, int64_t> sizes;
        for (const json &row : rows) {
            ++sizes[row["subgroup"].get<int64_t>()];
        }
        std::vector<int64_t> found;
        for (const auto &[subgroup, size] : sizes) {
            found.push_back(size);
        }
        EXPECT_EQ(found, c.sizes) << c.case_name << ": " << exported.out;
    }
}

TEST_F(TableImportFiles, TheCharacteristicsFileFromStandardInput)
{
    const std::string table = write("table.csv", "w\n1\n");
    // The table is a named file and the settings come through standard input; with "-" for both,
    // the import would be refused, as standard input can be read once.
    ToolRun run = import({"--table", table, "--values", "w", "--characteristics", "-"},
                         write("settings.csv", "name;unit;upper_limit\nw;g;abc\n"));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "zeptrend: standard input, line 2, column 3 (\"upper_limit\"): \"abc\" is "
                       "not a finite number\n");
    // The same table is accepted now without --again: the refused import before it left no entry
    // in the log.
    run = import({"--table", table, "--values", "w", "--characteristics", "-"},
                 write("settings.csv", "name;unit;upper_limit\nw;g;2\n"));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(json::parse(run.out)["characteristics"][0]["unit"], "g");
}

// Writes a store out through list and export, builds a second one from those files alone and
// compares what both show.
TEST_F(TableImportFiles, ExportedValuesImportBackIntoTheSameContents)
{
    // Checks the exit code without ending the test and returns standard output, so that calls can
    // be nested in other expressions.
    const auto succeeds = [](const std::vector<std::string> &arguments) {
        const ToolRun run = run_tool(arguments);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        return run.out;
    };
    // Keys that count minutes, and keys in the subgroups' order, which
    // --key-unit order keeps when --time gives the time stamps back.
    const struct {
        const char *name;
        // Girth was imported without times and has keys 1 to 7. Its export has a time column,
        // which would give it keys in minutes on the way back, so order is asked for. The other
        // two count minutes in both stores.
        std::vector<std::string> key_options;
    } characteristics[] = {{"temp", {}}, {"activ", {}}, {"Girth", {"--key-unit", "order"}}};
    // What list and export show of a store: its settings, counts, spans and
    // every value with its time stamp, key and subgroup, the subgroups
    // numbered in the order they come (the ids of a store are its own).
    const auto contents = [&](const std::string &path) {
        std::string shown = succeeds({"list", "--store", path, "--format", "csv"});
        for (const auto &c : characteristics) {
            std::istringstream rows(succeeds(
                {"export", "--store", path, "--characteristic", c.name, "--format", "csv"}));
            std::string row;
            std::getline(rows, row);
            shown += row + "\n";
            // Replaces the subgroup ids, which depend on what else a store holds, by numbers from
            // 1 in the order they first appear: ids 21, 21, 22 become 1, 1, 2. Without this the
            // same data under different ids would compare as different.
            std::map<std::string, std::size_t> numbers;
            while (std::getline(rows, row)) {
                // The export's columns are time, subgroup, value and key, so the id stands between
                // the first comma and the second.
                const std::size_t from = row.find(',') + 1;
                const std::size_t to = row.find(',', from);
                const std::string id = row.substr(from, to - from);
                // emplace leaves an id that is known as it is and returns its entry; the size is
                // read before the insertion, so a new id gets the next number.
                const std::size_t number = numbers.emplace(id, numbers.size() + 1).first->second;
                shown += row.substr(0, from) + std::to_string(number) + row.substr(to) + "\n";
            }
        }
        return shown;
    };
    const std::string first = folder + "/first.db";
    const std::string second = folder + "/second.db";
    // Two value columns in one import share the hourly grouping, the unit and the limits.
    succeeds({"import", "--store", first, "--table", data_file("tables/beaver_pandas.csv"),
              "--time", "time", "--values", "temp,activ", "--subgroup-every", "1h", "--unit",
              "degC", "--lower-limit", "36", "--upper-limit", "38"});
    succeeds({"import", "--store", first, "--table", data_file("tables/trees.tsv"), "--values",
              "Girth", "--subgroup-size", "5"});
    // list's CSV is a characteristics file, and each export a table to import.
    const std::string listed = folder + "/characteristics.csv";
    // Written before the second store exists, and given whole to all three imports below; each
    // takes the settings of its own characteristic from it.
    succeeds({"list", "--store", first, "--output", listed, "--format", "csv"});
    // The order of this list is the order in which the first store received the characteristics.
    // The second store has to receive them in the same order, because list's rows begin with their
    // ids.
    for (const auto &c : characteristics) {
        const std::string exported = folder + "/" + c.name + ".csv";
        succeeds({"export", "--store", first, "--characteristic", c.name, "--output", exported,
                  "--format", "csv"});
        // The subgroup column brings back the grouping, so no period is given. The value column of
        // an export carries the characteristic's name, which serves for --values.
        std::vector<std::string> import{"import",   "--store",  second, "--table",
                                        exported,   "--time",   "time", "--subgroup",
                                        "subgroup", "--values", c.name, "--characteristics",
                                        listed};
        import.insert(import.end(), c.key_options.begin(), c.key_options.end());
        succeeds(import);
    }
    const std::string before = contents(first);
    // The texts checked below are needed besides this: two stores that both show nothing would be
    // equal too.
    EXPECT_EQ(contents(second), before);
    // Two values of the 114 are missing; the first and last hour's subgroups
    // carry the time of their first value.
    EXPECT_NE(before.find("1,temp,degC,36,38,,,,20,112,1990-12-12T08:40:00,1990-12-13T03:00:00,"
                          "11016520,11017620,minute,1970-01-01T00:00:00\n"),
              std::string::npos)
        << before;
    EXPECT_NE(before.find("time,subgroup,temp,key\n1990-12-12T08:40:00,1,36.33,11016520\n"
                          "1990-12-12T08:40:00,1,36.34,11016520\n"
                          "1990-12-12T09:00:00,2,36.35,11016540\n"),
              std::string::npos)
        << before;
    // The 31 girths in subgroups of five, keyed 1 to 7.
    EXPECT_TRUE(before.ends_with(",7,20.6,7\n")) << before;
}

// What a plain-table round trip keeps of a characteristic from record
// files, as the export's help says: the sample's closure defects (84
// subgroups keyed 6 to 670, 8 of them without values) come back as the 76
// subgroups with values, keyed 1 to 76, with their values and time stamps.
TEST_F(TableImportFiles, ARoundTripOfKeysInOrderKeepsValuesAndTimesButNumbersTheKeys)
{
    // Unlike the other exports here this one is read as JSON, where a subgroup without values is a
    // row with a null value and can be told from one with values.
    const auto exported = [](const std::string &path) {
        const ToolRun run = run_tool(
            {"export", "--store", path, "--characteristic", "closure_defects", "--format", "json"});
        EXPECT_EQ(run.exit_code, 0) << run.err;
        return json::parse(run.out).at("values");
    };
    const json original = exported(ZEPTREND_SAMPLE_STORE);
    const std::string table = folder + "/defects.csv";
    ASSERT_EQ(run_tool({"export", "--store", ZEPTREND_SAMPLE_STORE, "--characteristic",
                        "closure_defects", "--output", table})
                  .exit_code,
              0);
    // --time supplies the time stamps and --key-unit order numbers the keys. The subgroup column
    // holds the ids of the sample store, which serve here to tell the subgroups apart.
    const ToolRun imported =
        run_tool({"import", "--store", store, "--table", table, "--time", "time", "--subgroup",
                  "subgroup", "--values", "closure_defects", "--key-unit", "order"});
    ASSERT_EQ(imported.exit_code, 0) << imported.err;
    const json copy = exported(store);

    std::vector<std::pair<std::string, double>> kept; // time stamp and value of each row
    std::set<std::int64_t> keys;
    std::set<std::int64_t> subgroups;
    for (const json &row : original) {
        // Collected from all rows, also those with a null value, so that the 84 subgroups and the
        // keys 6 to 670 include the 8 empty ones.
        keys.insert(row.at("key").get<std::int64_t>());
        subgroups.insert(row.at("subgroup").get<std::int64_t>());
        // An empty subgroup has no value to import, so its row is left out of what must come back.
        if (!row.at("closure_defects").is_null()) {
            kept.emplace_back(row.at("time"), row.at("closure_defects"));
        }
    }
    EXPECT_EQ(subgroups.size(), 84u);
    EXPECT_EQ(*keys.begin(), 6);
    EXPECT_EQ(*keys.rbegin(), 670);
    std::vector<std::pair<std::string, double>> read_back;
    std::set<std::int64_t> new_keys;
    for (const json &row : copy) {
        new_keys.insert(row.at("key").get<std::int64_t>());
        // A null here would throw on its conversion to double: the copy must hold no row without a
        // value.
        read_back.emplace_back(row.at("time"), row.at("closure_defects"));
    }
    // Compares order, time stamps and values exactly, so the numbers in the exported table must
    // read back as the same doubles.
    EXPECT_EQ(read_back, kept);
    // 84 less the 8 subgroups without values.
    EXPECT_EQ(new_keys.size(), 76u);
    EXPECT_EQ(*new_keys.begin(), 1);
    EXPECT_EQ(*new_keys.rbegin(), 76);
}

TEST_F(TableImportFiles, ListShowsTheSameInTableCsvAndJson)
{
    // Record files give the value filter's bounds and a characteristic
    // without subgroups; a table gives time-based keys.
    ASSERT_EQ(run_tool({"import", "--store", store, data_file("store/gauge.csv")}).exit_code, 0);
    ASSERT_EQ(import({"--table",
                      write("bore.csv", "t,bore\n2024-03-04 08:00,10.02\n"
                                        "2024-03-04 09:30+01:00,9.98\n"),
                      "--time", "t", "--values", "bore", "--unit", "mm", "--target", "10"})
                  .exit_code,
              0);
    // Runs list in one format on the same store, so the three outputs can differ in nothing but
    // their form.
    const auto listed = [&](const char *format) {
        const ToolRun run = run_tool({"list", "--store", store, "--format", format});
        EXPECT_EQ(run.exit_code, 0) << run.err;
        return run.out;
    };
    using ordered_json = nlohmann::ordered_json;
    // ordered_json keeps the keys in the order they were written. The CSV header and cells are
    // compared by position below, and plain json would sort the keys by name.
    const ordered_json rows = ordered_json::parse(listed("json"))["characteristics"];
    ASSERT_EQ(rows.size(), 3u) << rows.dump();
    EXPECT_EQ(rows[0], ordered_json::parse(R"({"id": 1, "name": "gauge", "unit": "mm",
        "lower_limit": 8, "upper_limit": 12, "target": 10, "lower_bound": 0, "upper_bound": 100,
        "subgroups": 4, "values": 9, "first_time": "2024-01-01T00:00:00",
        "last_time": "2024-01-02T11:00:00", "first_key": 0, "last_key": 35, "key_unit": null,
        "key_origin": null})"));
    // A characteristic that was declared without subgroups is still listed, with a count of 0 and
    // no times.
    EXPECT_EQ(rows[1]["subgroups"], 0);
    EXPECT_TRUE(rows[1]["first_time"].is_null()) << rows[1].dump();
    // 09:30+01:00 is 08:30 UTC.
    EXPECT_EQ(rows[2], ordered_json::parse(R"({"id": 3, "name": "bore", "unit": "mm",
        "lower_limit": null, "upper_limit": null, "target": 10, "lower_bound": null,
        "upper_bound": null, "subgroups": 2, "values": 2, "first_time": "2024-03-04T08:00:00",
        "last_time": "2024-03-04T08:30:00", "first_key": 28492320, "last_key": 28492350,
        "key_unit": "minute", "key_origin": "1970-01-01T00:00:00"})"));

    // The CSV and the table hold the same cells, a null of JSON empty in CSV
    // and "-" in a table, under a header of the same columns.
    const auto same_cells = [](const ordered_json &row, const std::vector<std::string> &cells,
                               const char *empty) {
        // An ASSERT leaves the lambda alone, not the test. It keeps cells[i++] below within its
        // bounds.
        ASSERT_EQ(cells.size(), row.size()) << row.dump();
        std::size_t i = 0;
        for (const auto &[key, value] : row.items()) {
            const std::string &cell = cells[i++];
            if (value.is_null()) {
                EXPECT_EQ(cell, empty) << key;
            } else if (value.is_string()) {
                EXPECT_EQ(cell, value.get<std::string>()) << key;
            } else {
                // Compared as numbers, so the text may be written otherwise than in JSON: "10"
                // equals 10.0.
                EXPECT_EQ(std::stod(cell), value.get<double>()) << key;
            }
        }
    };
    // For a space as delimiter, runs of padding count as one gap and empty pieces are dropped. For
    // a comma, an empty piece is a cell of its own, a null of JSON.
    const auto split = [](const std::string &line, char delimiter) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, delimiter);) {
            if (delimiter != ' ' || !cell.empty()) {
                cells.push_back(cell);
            }
        }
        // getline gives nothing after a last delimiter: "a,b," yields two cells, and the third,
        // empty one is added here. A row that ends in null settings needs it.
        if (!line.empty() && line.back() == delimiter && delimiter != ' ') {
            cells.emplace_back();
        }
        return cells;
    };
    std::istringstream csv(listed("csv"));
    std::string line;
    std::getline(csv, line);
    std::string keys;
    // The expected header is built from the first JSON row, so a column added to one format and
    // not to the other fails here.
    for (const auto &[key, value] : rows[0].items()) {
        keys += (keys.empty() ? "" : ",") + key;
    }
    EXPECT_EQ(line, keys);
    for (const auto &row : rows) {
        std::getline(csv, line);
        same_cells(row, split(line, ','), "");
    }
    std::istringstream table(listed("table"));
    std::getline(table, line);
    // The table has a title line and a header line before its rows; both have to be read off
    // before the cells are compared.
    EXPECT_EQ(line, "Characteristics in " + store);
    std::getline(table, line);
    EXPECT_TRUE(line.starts_with("Id  Name") && line.ends_with("Key unit  Key origin")) << line;
    for (const auto &row : rows) {
        std::getline(table, line);
        // Splitting at spaces works because no cell of these rows holds one: time stamps have a T,
        // and an empty cell shows as "-".
        same_cells(row, split(line, ' '), "-");
    }
}

TEST_F(TableImportFiles, ExportNamesTheValueColumnApartFromItsOtherColumns)
{
    // The long form makes a characteristic of each name in column c. Three of the names are those
    // of the export's own columns, and width is one that collides with nothing.
    ASSERT_EQ(import({"--table",
                      write("long.csv", "t,c,v\n2024-01-01 08:00,time,1.5\n"
                                        "2024-01-01 08:00,subgroup,2.5\n"
                                        "2024-01-01 08:00,key,3.5\n2024-01-01 08:00,width,4.5\n"),
                      "--time", "t", "--characteristic-column", "c", "--value-column", "v"})
                  .exit_code,
              0);
    // Where the name is taken, the value column is called "value"; width keeps its own. The
    // subgroup ids run from 1 to 4 across the characteristics. The key counts minutes since 1970:
    // 19723 days * 1440 + 480 for 08:00 is 28401600.
    const struct {
        const char *name;
        std::string csv;
    } cases[] = {
        {"time", "time,subgroup,value,key\n2024-01-01T08:00:00,1,1.5,28401600\n"},
        {"subgroup", "time,subgroup,value,key\n2024-01-01T08:00:00,2,2.5,28401600\n"},
        {"key", "time,subgroup,value,key\n2024-01-01T08:00:00,3,3.5,28401600\n"},
        {"width", "time,subgroup,width,key\n2024-01-01T08:00:00,4,4.5,28401600\n"},
    };
    for (const auto &c : cases) {
        for (const char *format : {"csv", "json"}) {
            const ToolRun run = run_tool(
                {"export", "--store", store, "--characteristic", c.name, "--format", format});
            ASSERT_EQ(run.exit_code, 0) << run.err;
            if (format == std::string("csv")) {
                EXPECT_EQ(run.out, c.csv) << c.name;
            } else {
                const json row = json::parse(run.out)["values"].at(0);
                // Parsing keeps one entry per name, so a value column that shared a name with
                // another column would leave three entries instead of four.
                EXPECT_EQ(row.size(), 4u) << c.name << ": " << row.dump();
                EXPECT_EQ(row["key"], 28401600) << c.name;
            }
        }
    }
}

// --values lists its columns as a header row does: a name with a comma in
// quotes, spaces around a name dropped; or in several lists.
TEST_F(TableImportFiles, ValueColumnsAreListedAsAHeaderRowListsThem)
{
    // The header holds the names time, a,b and c and then d "e", whose quotes are doubled within
    // the quoted field. The space before that field belongs to no name.
    const std::string table = write("comma.csv", "time,\"a,b\",c, \"d \"\"e\"\"\"\n"
                                                 "2024-01-01,1,2,3\n");
    // One list in the first case, two in the second, with spaces around names both quoted and
    // plain. Both must name the same three columns in the same order.
    const std::vector<std::vector<std::string>> cases = {
        {"--values", "\"a,b\",c,\"d \"\"e\"\"\""},
        {"--values", " \"a,b\" ", "--values", "c , \"d \"\"e\"\"\""},
    };
    for (const auto &values : cases) {
        // Without a new store the second case would meet the same table as an import already
        // logged and be refused.
        std::filesystem::remove(store);
        std::vector<std::string> arguments{"--table", table, "--time", "time"};
        arguments.insert(arguments.end(), values.begin(), values.end());
        const ToolRun run = import(arguments);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const json stored = json::parse(run.out)["characteristics"];
        ASSERT_EQ(stored.size(), 3u) << run.out;
        EXPECT_EQ(stored[0]["name"], "a,b");
        EXPECT_EQ(stored[1]["name"], "c");
        EXPECT_EQ(stored[2]["name"], "d \"e\"");
    }
}

TEST_F(TableImportFiles, ListAndExportRefuseWhatTheStoreLacks)
{
    // The store needs one characteristic, so that the refusal of "v" can say what there is
    // instead.
    ASSERT_EQ(import({"--table", write("w.csv", "w\n1\n"), "--values", "w"}).exit_code, 0);
    const std::string missing = folder + "/missing.db";
    // Exit code 1 stands for a request that the store cannot meet, 2 for a command line that is
    // incomplete.
    const struct {
        std::vector<std::string> arguments;
        int exit_code;
        std::string message;
    } cases[] = {
        {{"list", "--store", missing}, 1, "store '" + missing + "' does not exist"},
        {{"export", "--store", missing, "--characteristic", "w"},
         1,
         "store '" + missing + "' does not exist"},
        {{"export", "--store", store, "--characteristic", "v"},
         1,
         "no characteristic \"v\" in " + store + "; it holds w (1)"},
        {{"export", "--store", store}, 2, "--characteristic is required"},
    };
    for (const auto &c : cases) {
        const ToolRun run = run_tool(c.arguments);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.message;
        // Only the start is compared, so text that may follow the message, such as a hint on
        // usage, does not matter here.
        EXPECT_EQ(run.err.rfind("zeptrend: " + c.message, 0), 0u) << run.err;
    }
    // Asking for a store that does not exist must not create it, or the next command would find an
    // empty one.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(TableImportFiles, EveryRefusalSaysWhatIsWrong)
{
    // For the cases whose fault lies in the options or in a characteristics file. It stays in
    // place while table.csv is written anew by the other cases.
    const std::string plain = write("plain.csv", "t,w\n2024-01-01,1\n");
    const std::string forms = "the accepted forms are YYYY-MM-DD, YYYY-MM-DD HH:MM, "
                              "YYYY-MM-DD HH:MM:SS or YYYY-MM-DD HH:MM:SS.fff, with 'T' or a "
                              "space between date and time, and optionally 'Z' or an offset "
                              "+hh:mm or -hh:mm";
    // The characteristics files are written while this array is built, before the first import, so
    // they need names of their own. Two cases turn on arithmetic: 00:30+01:00 on the first day of
    // year 0000 is 23:30 UTC on the day before it, and 2040 lies more than 2^31 - 1 seconds after
    // 1970.
    const struct {
        const char *case_name;
        std::string text; // of the table, "" for plain.csv
        std::vector<std::string> options;
        // 1 where the contents of a file or a setting's length is refused, 2 where the options
        // themselves do not fit.
        int exit_code;
        std::string message; // after "zeptrend: " and, for the table's own faults, its name
    } cases[] = {
        {"not a number",
         "w\n1\nabc\n",
         {"--values", "w"},
         1,
         ", line 3, column 1 (\"w\"): \"abc\" is not a finite number nor a missing value (NA, "
         "NaN, empty)"},
        {"a decimal comma not asked for",
         "t;w\n2024-01-01;1,5\n",
         {"--values", "w"},
         1,
         ", line 2, column 2 (\"w\"): \"1,5\" is not a finite number nor a missing value (NA, "
         "NaN, empty); give --decimal-comma to read decimal commas"},
        {"a decimal point in a characteristics file of decimal commas",
         "t;w\n2024-01-01;1,5\n",
         {"--values", "w", "--decimal-comma", "--characteristics",
          write("points.csv", "name;target\nw;1.5\n")},
         1,
         folder + "/points.csv, line 2, column 2 (\"target\"): \"1.5\" is not a finite number; "
                  "with --decimal-comma a number has no decimal point"},
        {"not a time stamp",
         "t,w\n2024-02-30,1\n",
         {"--time", "t", "--values", "w"},
         1,
         ", line 2, column 1 (\"t\"): \"2024-02-30\" is not a time stamp; " + forms},
        {"a time before the year 0000",
         "t,w\n0000-01-01T00:30+01:00,1\n",
         {"--time", "t", "--values", "w", "--key-unit", "order"},
         1,
         ", line 2, column 1 (\"t\"): the time lies outside the years 0000 to 9999"},
        {"a time beyond the keys",
         "t,w\n2040-01-01,1\n",
         {"--time", "t", "--values", "w", "--key-unit", "second"},
         1,
         ", line 2, column 1 (\"t\"): the time lies beyond the 32-bit interval keys of seconds "
         "since 1970-01-01T00:00:00; choose a larger --key-unit or a later --key-origin"},
        {"no such column",
         "",
         {"--values", "x"},
         1,
         ": no column \"x\" for --values; the columns are t, w"},
        {"no characteristic name",
         "c,v\n,1\n",
         {"--characteristic-column", "c", "--value-column", "v"},
         1,
         ", line 2, column 1 (\"c\"): no characteristic name"},
        {"no value columns",
         "",
         {"--time", "t"},
         2,
         "--table needs either --values COL[,COL...] or both --characteristic-column and "
         "--value-column"},
        {"half the long form",
         "",
         {"--characteristic-column", "t"},
         2,
         "--table needs either --values COL[,COL...] or both --characteristic-column and "
         "--value-column"},
        {"two groupings",
         "",
         {"--values", "w", "--subgroup", "t", "--subgroup-size", "2"},
         2,
         "--subgroup, --subgroup-size and --subgroup-every exclude each other"},
        {"a period without times",
         "",
         {"--values", "w", "--subgroup-every", "1h"},
         2,
         "--subgroup-every needs --time"},
        {"not a period",
         "",
         {"--time", "t", "--values", "w", "--subgroup-every", "1x"},
         2,
         "--subgroup-every \"1x\" is not a period such as 30s, 15min, 1h, 8h, 1d or 1w"},
        {"not an origin",
         "",
         {"--time", "t", "--values", "w", "--key-origin", "yesterday"},
         2,
         "--key-origin \"yesterday\" is not a time stamp; " + forms},
        {"an origin before the year 0000",
         "",
         {"--time", "t", "--values", "w", "--key-origin", "0000-01-01T00:00+01:00"},
         2,
         "--key-origin \"0000-01-01T00:00+01:00\" lies outside the years 0000 to 9999"},
        {"crossed limits",
         "",
         {"--values", "w", "--lower-limit", "5", "--upper-limit", "3"},
         2,
         "lower limit 5 is above the upper limit 3"},
        {"a target beyond the limits",
         "",
         {"--values", "w", "--upper-limit", "3", "--target", "4"},
         2,
         "target 4 lies outside the limits"},
        {"a value column twice",
         "",
         {"--values", "w,w"},
         2,
         "--values names the column \"w\" twice"},
        {"a value column twice in two lists",
         "",
         {"--values", "w", "--values", " w "},
         2,
         "--values names the column \"w\" twice"},
        {"a quoted name left open",
         "",
         {"--values", "t,\"w"},
         2,
         "--values: name 2 of 't,\"w': a quoted field is not closed"},

        {"a name too long",
         "t," + std::string(256, 'n') + "\n2024-01-01,1\n",
         {"--values", std::string(256, 'n')},
         1,
         ", line 1 (the header row): characteristic name \"" + std::string(40, 'n') +
             "... (256 bytes)\" is longer than "
             "255 bytes"},
        {"a unit too long",
         "",
         {"--values", "w", "--unit", std::string(32, 'u')},
         1,
         "unit \"uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu\" is longer than 31 bytes"},
        {"a characteristics file without names",
         "",
         {"--values", "w", "--characteristics", write("unnamed.csv", "nom,unit\nw,g\n")},
         1,
         folder + "/unnamed.csv: no column \"name\" for the characteristics; the columns are "
                  "nom, unit"},
        {"a limit that is no number",
         "",
         {"--values", "w", "--characteristics", write("limits.csv", "name;upper_limit\nw;abc\n")},
         1,
         folder + "/limits.csv, line 2, column 2 (\"upper_limit\"): \"abc\" is not a finite "
                  "number"},
        {"an ambiguous decimal comma",
         "",
         {"--values", "w", "--decimal-comma"},
         2,
         ": --decimal-comma is ambiguous in a file whose fields are separated by commas; give "
         "--delimiter ';' or tab"},
        {"a folder for the characteristics file",
         "",
         {"--values", "w", "--characteristics", folder},
         1,
         "cannot read " + folder + ": it is a folder"},
        {"crossed limits in a characteristics file",
         "",
         {"--values", "w", "--characteristics",
          write("crossed.csv", "name,lower_limit,upper_limit\nw,5,3\n")},
         1,
         folder + "/crossed.csv, line 2: lower limit 5 is above the upper limit 3"},
        // The options' lower limit and the file's upper limit and target.
        {"a target of a characteristics file beyond the limits",
         "",
         {"--values", "w", "--lower-limit", "1", "--characteristics",
          write("target.csv", "name;target;upper_limit\nw;5;3\n")},
         1,
         folder + "/target.csv, line 2: target 5 lies outside the limits"},
    };
    for (const auto &c : cases) {
        // An empty text in a case means the plain table, not an empty one.
        const std::string table = c.text.empty() ? plain : write("table.csv", c.text);
        std::vector<std::string> arguments{"--table", table};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolRun run = import(arguments);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.case_name << ": " << run.err;
        const std::string expected =
            "zeptrend: " + (c.message.front() == ',' || c.message.front() == ':' ? table : "") +
            c.message + "\n";
        EXPECT_EQ(run.err, expected) << c.case_name;
        // A refused import must leave no store behind, also where the fault is found in a row of
        // the table and not in the options.
        EXPECT_FALSE(std::filesystem::exists(store)) << c.case_name;
    }
}

TEST_F(TableImportFiles, SettingsThatDifferFromTheStoreAreRefused)
{
    const std::string table = write("table.csv", "w\n1\n");
    ASSERT_EQ(import({"--table", table, "--values", "w", "--unit", "g"}).exit_code, 0);
    // Read after the first import. The refusal below has to leave the bytes unchanged, the import
    // log included.
    const std::string before = read_file(store);
    // The same bytes once more, meant: the settings are what refuses them.
    const ToolRun run = import({"--table", table, "--values", "w", "--unit", "kg", "--again"});
    // Exit code 1, since the options are valid in themselves and conflict with what the store
    // holds.
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err,
              "zeptrend: characteristic 'w' is stored with unit 'g'; the import gives 'kg'\n");
    EXPECT_EQ(read_file(store), before);
}

// R's airquality with different settings per column: --lsl, --usl, --unit
// and --target take VALUE for every --values column or COL=VALUE for one.
TEST_F(TableImportFiles, SettingsPerColumnSetTheirColumnAlone)
{
    const std::string table = data_file("tables/airquality.csv");
    // Sets 97 where an option of the last case gives 95, so the value in the store shows which of
    // the two prevails.
    const std::string characteristics = write("c.csv", "name,upper_limit\nTemp,97\n");
    using Setting = std::optional<double>;
    // What list must show of one column. An empty unit or an unset number stands for null there.
    struct Settings {
        std::string unit;
        Setting lsl, usl, target;
    };
    // The cases differ in how a general value meets one for a column: each column alone, both
    // kinds for different settings, both with the same value, which is accepted, and the file's
    // value, 97, taken over the option's 95.
    const struct {
        const char *name;
        std::vector<std::string> options;
        Settings ozone, temp;
    } cases[] = {
        {"each column its own",
         {"--usl", "Ozone=100", "--lsl", "Temp=60", "--usl", "Temp=95", "--unit", "Temp=F"},
         {"", {}, 100, {}},
         {"F", 60, 95, {}}},
        {"every column and one",
         {"--unit", "F", "--lower-limit", "Temp=60", "--target", "Ozone=40"},
         {"F", {}, {}, 40},
         {"F", 60, {}, {}}},
        {"every column and the same for one",
         {"--lsl", "60", "--lsl", "Temp=60", "--usl=Temp=95"},
         {"", 60, {}, {}},
         {"", 60, 95, {}}},
        {"every column alone, as before",
         {"--lsl", "60", "--usl", "95", "--unit", "F"},
         {"F", 60, 95, {}},
         {"F", 60, 95, {}}},
        {"spaces around the column",
         {"--upper-limit", " Temp =95"},
         {"", {}, {}, {}},
         {"", {}, 95, {}}},
        {"the characteristics file over a column's",
         {"--usl", "Temp=95", "--characteristics", characteristics},
         {"", {}, {}, {}},
         {"", {}, 97, {}}},
    };
    // A setting not given must be null in the list and not 0, which would be a limit like another.
    const auto expect_setting = [](const json &field, const Setting &expected, const char *what) {
        if (expected) {
            EXPECT_EQ(field, *expected) << what;
        } else {
            EXPECT_TRUE(field.is_null()) << what << ": " << field;
        }
    };
    for (const auto &c : cases) {
        // Settings that differ from the stored ones are refused, so each case needs a store
        // without those of the case before.
        std::filesystem::remove(store);
        std::vector<std::string> arguments{"--table", table, "--values", "Ozone,Temp"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolRun run = import(arguments);
        ASSERT_EQ(run.exit_code, 0) << c.name << ": " << run.err;
        const ToolRun list = run_tool({"list", "--store", store, "--format", "json"});
        ASSERT_EQ(list.exit_code, 0) << list.err;
        const json listed = json::parse(list.out)["characteristics"];
        ASSERT_EQ(listed.size(), 2U) << list.out;
        // list returns the columns in the order of --values, so the first row is Ozone. The type
        // of the range's elements comes from the first pair, which is why the second can do
        // without its name.
        for (const auto &[row, expected] : {std::pair{listed[0], c.ozone}, {listed[1], c.temp}}) {
            // Adds the case and the column to the failures below, whose own texts name the setting
            // alone.
            SCOPED_TRACE(std::string(c.name) + ", " + row["name"].get<std::string>());
            // A missing unit is null in JSON; it is compared as an empty text, the way Settings
            // writes it.
            EXPECT_EQ(row["unit"].is_null() ? "" : row["unit"].get<std::string>(), expected.unit);
            expect_setting(row["lower_limit"], expected.lsl, "LSL");
            expect_setting(row["upper_limit"], expected.usl, "USL");
            expect_setting(row["target"], expected.target, "target");
        }
    }
}

TEST_F(TableImportFiles, SettingsPerColumnThatDoNotFitAreRefusedAsUsage)
{
    const std::string table = data_file("tables/airquality.csv");
    // Follows the messages of the option parser. The checks made after parsing, which need the
    // column names, give their message without it.
    const std::string hint =
        "\nRun \"zeptrend --help\" or \"zeptrend COMMAND --help\" for the options.\n";
    // 60 for every column with 50 for Temp is a contradiction, while the same number twice is
    // accepted in the test above. The limits are checked after merging: 100 for Temp alone and 95
    // for all columns cross in Temp, and the message names that column. Messages give the long
    // name of an option, also where its short form --lsl was used.
    const struct {
        std::vector<std::string> options;
        std::string message; // the whole of standard error
    } cases[] = {
        {{"--values", "Ozone,Temp", "--lsl", "Ozne=60"},
         "zeptrend: --lower-limit Ozne=60: --values lists no column \"Ozne\"; it lists "
         "\"Ozone\", \"Temp\"\n"},
        {{"--values", "Ozone,Temp", "--lsl", "60", "--lsl", "Temp=50"},
         "zeptrend: --lower-limit 60 sets every column and Temp=50 the column \"Temp\" "
         "otherwise; give one of them\n"},
        {{"--values", "Ozone,Temp", "--unit", "Temp=F", "--unit", "Temp=C"},
         "zeptrend: --unit gives the column \"Temp\" two values, Temp=F and Temp=C\n"},
        {{"--values", "Ozone,Temp", "--lsl", "Temp=100", "--usl", "95"},
         "zeptrend: the settings of column \"Temp\": lower limit 100 is above the upper limit "
         "95\n"},
        {{"--values", "Ozone,Temp", "--target", "Temp=50", "--lsl", "Temp=60"},
         "zeptrend: the settings of column \"Temp\": target 50 lies outside the limits\n"},
        {{"--characteristic-column", "Month", "--value-column", "Temp", "--usl", "Temp=95"},
         "zeptrend: --upper-limit Temp=95: COL=VALUE sets a column of --values; in the long "
         "form --characteristics FILE sets each characteristic\n"},
        // As the parser refuses them for a VALUE alone.
        {{"--values", "Ozone,Temp", "--lsl", "Temp=nan"},
         "zeptrend: --lower-limit: the lower specification limit is a finite number; nan is not" +
             hint},
        {{"--values", "Ozone,Temp", "--lsl", "1", "--lsl", "2"},
         "zeptrend: --lower-limit: At Most 1 required but received 2" + hint},
    };
    for (const auto &c : cases) {
        std::vector<std::string> arguments{"--table", table};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolRun run = import(arguments);
        EXPECT_EQ(run.exit_code, 2) << c.message;
        // Compared whole, so a hint that is there or not there makes a difference.
        EXPECT_EQ(run.err, c.message);
        EXPECT_FALSE(std::filesystem::exists(store)) << c.message;
    }
}

TEST_F(TableImportFiles, OptionsThatDoNotFitTogetherAreRefusedAsUsage)
{
    const std::string table = write("table.csv", "t,w\n2024-01-01,1\n");
    // These are refused while the options are parsed, before a file is read. Among them are the
    // text of a control character, which the message must show as \x1B and not send to the
    // terminal, and numbers that parse but are not finite. The largest subgroup size is 2^31 - 1.
    const struct {
        std::vector<std::string> arguments;
        std::string message; // after "zeptrend: "
    } cases[] = {
        {{"--table", table, "--values", "w", table}, "csv excludes --table"},
        {{}, "import: give either CSV files or --table, not both or none"},
        {{table, "--time", "t"}, "--time requires --table"},
        {{"--table", "-", "--values", "w", "--characteristics", "-"},
         "import: standard input (-) can be read only once"},
        {{"--table", table, "--values", "w", "--delimiter", "x"},
         "--delimiter: fields are separated by ',', ';' or tab; \"x\" is none of them"},
        {{"--table", table, "--values", "w", "--delimiter", "\x1b[2J"},
         "--delimiter: fields are separated by ',', ';' or tab; \"\\x1B[2J\" is none of them"},
        {{"--table", table, "--time", "t", "--values", "w", "--key-unit", "week"},
         "--key-unit: week not in {second,minute,hour,day,order}"},
        {{"--table", table, "--values", "w", "--subgroup-size", "0"},
         "--subgroup-size: Value 0 not in range 1 to 2147483647"},
        // A NaN limit was stored as none, an infinite one failed on the
        // store's constraint.
        {{"--table", table, "--values", "w", "--lower-limit", "nan"},
         "--lower-limit: the lower specification limit is a finite number; nan is not"},
        {{"--table", table, "--values", "w", "--target", "NaN"},
         "--target: the target is a finite number; NaN is not"},
        {{"--table", table, "--values", "w", "--lower-limit", "inf"},
         "--lower-limit: the lower specification limit is a finite number; inf is not"},
        {{"--table", table, "--values", "w", "--upper-limit", "-Infinity"},
         "--upper-limit: the upper specification limit is a finite number; -Infinity is not"},
    };
    for (const auto &c : cases) {
        const ToolRun run = import(c.arguments);
        EXPECT_EQ(run.exit_code, 2) << c.message;
        // Each message is followed by the hint on --help, and nothing else may stand on standard
        // error.
        EXPECT_EQ(run.err, "zeptrend: " + c.message +
                               "\nRun \"zeptrend --help\" or \"zeptrend COMMAND --help\" for the "
                               "options.\n");
        // The command line is refused as a whole, so no store may appear, although the table named
        // in most cases is a valid one.
        EXPECT_FALSE(std::filesystem::exists(store)) << c.message;
    }
}

} // namespace
