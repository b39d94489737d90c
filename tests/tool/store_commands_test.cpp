// The built zeptrend on process stores: import, and trend over a small store
// with known results and over the sample store; every output format, the
// exit codes, and the messages for bad input.
#include "run_tool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using nlohmann::json;

// Gives each test a store of its own, filled from gauge.csv: the characteristic gauge with 4
// subgroups and 9 values, one of which its value filter rejects, and the characteristic unused
// without data. The expected figures in the tests below follow from those few values, so a change
// to that file changes most of them.
class StoreCommands : public ::testing::Test {
protected:
    // The folder takes the name of the running test and is emptied first, so no store of an
    // earlier run is imported into twice. A failed assertion here keeps the test body from running
    // on a store that is not there.
    void SetUp() override
    {
        folder = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        store = folder + "/gauge.db";
        const ToolRun run = run_tool({"import", "--store", store, data_file("store/gauge.csv")});
        ASSERT_EQ(run.exit_code, 0) << run.err;
    }

    // Runs the tool on gauge in the test's store, with `more` put after the fixed arguments. The
    // exit code is left to the caller, since some tests expect a refusal.
    ToolRun trend(const std::string &statistic, const std::vector<std::string> &more)
    {
        std::vector<std::string> arguments{"trend", "--store",     store,    "--characteristic",
                                           "gauge", "--statistic", statistic};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return run_tool(arguments);
    }

    std::string folder;
    std::string store;
};

TEST_F(StoreCommands, ImportListsTheCharacteristicsOfTheStore)
{
    // The store new.db does not exist yet, so the import has to create it.
    const ToolRun run = run_tool(
        {"import", "--store", folder + "/new.db", data_file("store/gauge.csv"), "--format", "csv"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The counts are of what is stored, so the value that the filter rejects is among the 9, and a
    // characteristic without data is listed with zeros instead of being left out.
    EXPECT_EQ(run.out, "store,files\n" + folder +
                           "/new.db,1\n"
                           "\n"
                           "id,name,unit,subgroups,values\n"
                           "1,gauge,mm,4,9\n"
                           "2,unused,mm,0,0\n");
}

// More characteristics than the tool makes room for at its first listing.
TEST_F(StoreCommands, ImportListsEveryCharacteristicOfAStoreOfMany)
{
    const std::string csv = folder + "/many.csv";
    std::string expected = "id,name,unit,subgroups,values\n";
    {
        // The inner block closes the stream, and so writes out its buffer, before the tool reads
        // the file.
        std::ofstream out(csv);
        // The CSV file and the expected listing are built in the same loop, so they agree in order
        // and number; the listing must keep the ids in order from 1 to 40.
        for (int id = 1; id <= 40; ++id) {
            out << "characteristic," << id << ",c" << id << ",mm,,,,,\n";
            expected += std::to_string(id) + ",c" + std::to_string(id) + ",mm,0,0\n";
        }
    }
    const ToolRun run =
        run_tool({"import", "--store", folder + "/many.db", csv, "--format", "csv"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "store,files\n" + folder + "/many.db,1\n\n" + expected);
}

TEST_F(StoreCommands, AFailedImportNamesFileLineAndReasonAndLeavesTheStoreAsItWas)
{
    // The store is compared byte by byte with this copy after the failed import, so even the rows
    // that came before the bad one must have left nothing behind.
    const std::string before = read_file(store);
    const ToolRun run = run_tool({"import", "--store", store, data_file("store/bad_value.csv")});
    EXPECT_EQ(run.exit_code, 1);
    // The message gives the file, the line, the field and the offending text, and nothing goes to
    // standard output, where a script would look for the report.
    EXPECT_EQ(run.err, "zeptrend: " + data_file("store/bad_value.csv") +
                           ":4: value: field value is not a finite number: 'ten'\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(read_file(store), before);
}

TEST_F(StoreCommands, RecordFilesFromStandardInput)
{
    const std::string fresh = folder + "/piped.db";
    // The lone dash stands for standard input, which run_tool ties to gauge.csv through its third
    // argument; the empty second one keeps the test's own working folder.
    const ToolRun run = run_tool({"import", "--store", fresh, "-", "--format", "csv"}, "",
                                 data_file("store/gauge.csv"));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("1,gauge,mm,4,9\n"), std::string::npos) << run.out;
    // Its faults name standard input, not the copy the import read (the
    // same bytes once more get past the import log only with --again).
    const ToolRun again =
        run_tool({"import", "--store", fresh, "--again", "-"}, "", data_file("store/gauge.csv"));
    EXPECT_EQ(again.exit_code, 1);
    EXPECT_EQ(again.err, "zeptrend: standard input:2: characteristic: duplicate key: "
                         "characteristic id 1 or name 'gauge' is already stored\n");
    // The second dash could only find the input used up, so the command line itself is refused,
    // with exit code 2 for wrong usage and not the 1 of a failed import.
    const ToolRun twice = run_tool({"import", "--store", fresh, "-", "-"});
    EXPECT_EQ(twice.exit_code, 2);
    EXPECT_NE(twice.err.find("standard input (-) can be read only once"), std::string::npos)
        << twice.err;
}

TEST_F(StoreCommands, MeansPerIntervalWithEmptyIntervalsInEveryFormat)
{
    // Four intervals of ten keys from key 0 cover the keys up to 40. The subgroups lie in the
    // first and the last, which leaves two empty intervals between them.
    const std::vector<std::string> intervals{"--start", "0", "--width", "10", "--intervals", "4"};
    // Each call adds its format to a copy of the shared arguments. The check is an EXPECT because
    // an ASSERT cannot be used in a function that returns a value.
    auto with_format = [&](const char *format) {
        std::vector<std::string> more = intervals;
        more.insert(more.end(), {"--format", format});
        const ToolRun run = trend("mean", more);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        return run.out;
    };
    // Interval 0 holds 9, 10, 11 and 10, 11, 12; interval 3 holds 8 and 9,
    // while the 150 of its second subgroup lies beyond the value filter. The
    // centre line is their mean 10; sigma the pooled s, sqrt(4.5 / 5), over
    // c4(6); the limits 10 +- 3 sigma / sqrt(n) for n = 6 and 2.
    EXPECT_EQ(with_format("csv"),
              "element,start,end,count,result,lcl,ucl,beyond_limits,run_of_8\n"
              "1,0,10,6,10.5,8.778922882932923,11.221077117067077,false,false\n"
              "2,10,20,0,,,,,\n"
              "3,20,30,0,,,,,\n"
              "4,30,40,2,8.5,7.885032393280094,12.114967606719906,false,false\n"
              "\n"
              "characteristic,statistic,subgroups,values,values_used,elements,"
              "elements_with_result,minimum,maximum,centre_line,sigma,sigma_method,"
              "beyond_limits,runs_of_8\n"
              "gauge,mean,4,9,8,4,2,8.5,10.5,10,0.9970052911343528,pooled s / c4,0,0\n");
    // The same figures as in the CSV, rounded to six digits: 11.221077... becomes 11.2211, and
    // 12.114967... becomes 12.115 because the final zero is dropped. An empty interval shows a
    // dash where the CSV has an empty field. The summary tells 9 values read from 8 in the series,
    // as the 150 was filtered out.
    EXPECT_EQ(with_format("table"),
              "Trend of mean of gauge\n"
              "Element  Start  End  Count  mean      LCL      UCL  Beyond  Run of 8\n"
              "      1      0   10      6  10.5  8.77892  11.2211  no      no\n"
              "      2     10   20      0     -        -        -  -       -\n"
              "      3     20   30      0     -        -        -  -       -\n"
              "      4     30   40      2   8.5  7.88503   12.115  no      no\n"
              "\n"
              "Summary\n"
              "Characteristic            gauge\n"
              "Statistic                 mean\n"
              "Subgroups read                        4\n"
              "Values read                           9\n"
              "Values in the series                  8\n"
              "Elements delivered                    4\n"
              "Elements with a result                2\n"
              "Minimum                             8.5\n"
              "Maximum                            10.5\n"
              "Centre line (CL)                     10\n"
              "Sigma estimate                 0.997005\n"
              "Sigma from                pooled s / c4\n"
              "Points beyond limits                  0\n"
              "Points ending a run of 8              0\n");
    // JSON is parsed and checked at a few places, as its layout is not the point here. Index 1 is
    // element 2, an empty interval, whose result must be null and not 0.
    const json report = json::parse(with_format("json"));
    EXPECT_EQ(report["elements"][1]["result"], nullptr);
    EXPECT_EQ(report["elements"][3]["result"], 8.5);
    EXPECT_EQ(report["summary"]["maximum"], 10.5);
}

TEST_F(StoreCommands, AStandardDeviationNeedsThreeValuesInItsInterval)
{
    const ToolRun run =
        trend("sd", {"--start", "0", "--width", "10", "--intervals", "4", "--format", "json"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json report = json::parse(run.out);
    // The six values of interval 0 have the mean 10.5 and squared deviations that add up to 5.5;
    // divided by n - 1 = 5 that gives 1.1.
    EXPECT_DOUBLE_EQ(report["elements"][0]["result"].get<double>(), std::sqrt(1.1));
    // The count of 2 is still reported, so a reader can see why the interval has no result.
    EXPECT_EQ(report["elements"][3]["count"], 2);
    EXPECT_EQ(report["elements"][3]["result"], nullptr) << "two values give no deviation";
    EXPECT_EQ(report["summary"]["elements_with_result"], 1);
}

// Each individual value with the subgroup it came from; sigma is the
// average moving range of 9, 10, 11, 10, 11, (1 + 1 + 1 + 1) / 4, over 1.128.
TEST_F(StoreCommands, IndividualValuesUpToTheElementsAskedWithTheirSubgroups)
{
    // This statistic has no intervals, so --intervals limits the number of elements: the first 5
    // of the 8 accepted values are listed.
    const ToolRun run = trend("individuals", {"--intervals", "5", "--format", "json"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json report = json::parse(run.out);
    const struct {
        double value;
        int subgroup;
        const char *recorded_at;
    } expected[] = {{9, 1, "2024-01-01T00:00:00"},
                    {10, 1, "2024-01-01T00:00:00"},
                    {11, 1, "2024-01-01T00:00:00"},
                    {10, 2, "2024-01-01T05:00:00"},
                    {11, 2, "2024-01-01T05:00:00"}};
    // Stops here on a wrong number of elements, because reading past the end of a constant JSON
    // array in the loop below is undefined.
    ASSERT_EQ(report["elements"].size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const json &element = report["elements"][i];
        EXPECT_EQ(element["result"], expected[i].value) << i;
        EXPECT_EQ(element["subgroup"], expected[i].subgroup) << i;
        EXPECT_EQ(element["recorded_at"], expected[i].recorded_at) << i;
        // The centre is 51 / 5 = 10.2. Each point is one value, so the limit is three sigmas away
        // without division by a root of n, and it is the same for all five points.
        EXPECT_DOUBLE_EQ(element["ucl"].get<double>(), 10.2 + 3.0 / 1.128) << i;
    }
    // The moving range from 11 to 10 crosses from the first subgroup to the second and counts like
    // the others, which makes four ranges of 1.
    EXPECT_DOUBLE_EQ(report["summary"]["sigma"].get<double>(), 1.0 / 1.128);
}

TEST_F(StoreCommands, StatisticsByNameInAnyCaseOrByCodeAndMistypedOnesWithASuggestion)
{
    const std::vector<std::string> intervals{"--start",     "0", "--width",  "10",
                                             "--intervals", "1", "--format", "csv"};
    // The other spellings are compared with this whole output. Its summary holds the name of the
    // statistic, so a name in capitals or a code must also be listed as mean.
    const std::string means = trend("mean", intervals).out;
    EXPECT_EQ(trend("MEAN", intervals).out, means);
    EXPECT_EQ(trend("0", intervals).out, means);
    EXPECT_EQ(trend("Subgroup-Means", {"--intervals", "2", "--format", "csv"}).out,
              trend("11", {"--intervals", "2", "--format", "csv"}).out);

    const ToolRun mistyped = trend("cpkk", intervals);
    EXPECT_EQ(mistyped.exit_code, 2);
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the message and leaves the rest of the list of statistics free.
    EXPECT_EQ(mistyped.err.rfind("zeptrend: --statistic: unknown statistic \"cpkk\" (did you "
                                 "mean \"cpk\"?); the statistics are mean (0), sd (1), ",
                                 0),
              0u)
        << mistyped.err;
    // A number that is no statistic's code is refused as a mistyped name is.
    EXPECT_EQ(trend("13", intervals).exit_code, 2);
}

// The data end before the intervals or elements asked for do, or the
// intervals asked for end in empty ones: the tool lists those there are and
// says why.
TEST_F(StoreCommands, SaysWhenTheDataEndBeforeTheElementsAskedFor)
{
    // The last subgroups lie in the interval from key 30 to 40, the fourth, so five of the nine
    // intervals asked for have nothing to come.
    const ToolRun intervals =
        trend("mean", {"--start", "0", "--width", "10", "--intervals", "9", "--format", "csv"});
    ASSERT_EQ(intervals.exit_code, 0) << intervals.err;
    // The note goes to standard error and the exit code stays 0: a short series is a result, and
    // the CSV on standard output must hold nothing else.
    EXPECT_EQ(intervals.err, "zeptrend: 4 of the 9 intervals asked for: the subgroups of gauge "
                             "end there\n");
    // The next subgroup, at key 31, lies beyond the two intervals to key 20.
    const ToolRun empty_end =
        trend("mean", {"--start", "0", "--width", "10", "--intervals", "2", "--format", "csv"});
    ASSERT_EQ(empty_end.exit_code, 0) << empty_end.err;
    EXPECT_EQ(empty_end.err, "zeptrend: 1 of the 2 intervals asked for: no subgroup of gauge "
                             "lies in the later intervals\n");
    // Of the 9 stored values, the 150 beyond the filter does not count, so 8 are left.
    const ToolRun values = trend("individuals", {"--intervals", "20", "--format", "csv"});
    ASSERT_EQ(values.exit_code, 0) << values.err;
    EXPECT_EQ(values.err, "zeptrend: 8 of the 20 elements asked for: the accepted values of "
                          "gauge end there\n");
    // Four intervals are just what the data fill. The empty ones between them are no reason for a
    // note, since a later interval has data.
    EXPECT_EQ(trend("mean", {"--start", "0", "--width", "10", "--intervals", "4"}).err, "");
}

TEST_F(StoreCommands, RefusesWhatItCannotExtractWithTheReason)
{
    // Exit code 1 means that the store or its data lack what was asked for, and 2 that the
    // arguments cannot be right for this characteristic or statistic. The two key ranges follow
    // from start + width * intervals: 100 + 10 * 4 = 140, which holds no data, and 2147483600 + 10
    // * 5 = 2147483650, which is 3 more than the largest 32-bit key.
    const struct {
        std::vector<std::string> arguments;
        int exit_code;
        std::string message;
    } cases[] = {
        {{"trend", "--store", store, "--characteristic", "weight", "--statistic", "mean", "--start",
          "0", "--width", "10", "--intervals", "4"},
         1,
         "zeptrend: no characteristic \"weight\" in " + store +
             "; it holds gauge (1), unused (2)\n"},
        {{"trend", "--store", folder + "/missing.db", "--characteristic", "gauge", "--statistic",
          "mean", "--start", "0", "--width", "10", "--intervals", "4"},
         1,
         "zeptrend: store '" + folder + "/missing.db' does not exist\n"},
        {{"trend", "--store", store, "--characteristic", "unused", "--statistic", "mean", "--start",
          "0", "--width", "10", "--intervals", "4"},
         1,
         "zeptrend: no stored data for unused in " + store + "\n"},
        {{"trend", "--store", store, "--characteristic", "gauge", "--statistic", "mean", "--start",
          "100", "--width", "10", "--intervals", "4"},
         1,
         "zeptrend: no stored subgroup of gauge lies in the intervals from key 100 to 140\n"},
        {{"trend", "--store", store, "--characteristic", "gauge", "--statistic", "mean", "--start",
          "2147483600", "--width", "10", "--intervals", "5"},
         2,
         "zeptrend: the intervals end at key 2147483650, beyond the largest interval key "
         "2147483647\n"},
        {{"trend", "--store", store, "--characteristic", "gauge", "--statistic", "mean", "--every",
          "1d", "--from", "2024-01-01"},
         2,
         "zeptrend: the interval keys of gauge are not times (the store records no key unit for "
         "it); give --start and --width in keys instead of --every and --from\n"},
        {{"trend", "--store", store, "--characteristic", "gauge", "--statistic", "individuals",
          "--every", "1d", "--from", "2024-01-01", "--intervals", "3"},
         2,
         "zeptrend: --every: individuals has no intervals; --intervals is its most elements\n"
         "Run \"zeptrend --help\" or \"zeptrend COMMAND --help\" for the options.\n"},
    };
    for (const auto &c : cases) {
        const ToolRun run = run_tool(c.arguments);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.message;
        EXPECT_EQ(run.err, c.message);
        // A refused run must not leave part of a report on standard output.
        EXPECT_EQ(run.out, "");
    }
}

// An output naming an input used to overwrite it silently.
TEST_F(StoreCommands, RefusesAnOutputThatWouldOverwriteAnInput)
{
    // The inputs are copied into the test's folder, so that an overwrite would damage a copy and
    // not the data that other tests read.
    const std::string csv = folder + "/gauge.csv";
    std::filesystem::copy_file(data_file("store/gauge.csv"), csv);
    // The hard link and the symbolic link give the CSV file and the store second names. A
    // comparison of path texts would miss both, so the tool has to find out which file a path
    // leads to.
    std::filesystem::create_hard_link(csv, folder + "/linked.csv");
    std::filesystem::create_symlink(store, folder + "/store-link.svg");
    const std::string series = folder + "/series.csv";
    std::filesystem::copy_file(data_file("series.csv"), series);
    const std::string store_before = read_file(store);
    const std::string csv_before = read_file(csv);
    const std::string series_before = read_file(series);
    // The outputs reach an input in different ways: through a link, through /./ or /../ in the
    // path, or by its plain name. Two targets need not exist when the tool starts: the new store,
    // and the write-ahead log that SQLite keeps beside a store under the suffix -wal. The last
    // case has no input at stake, but a chart that would replace the report of the same run. The
    // message repeats the path as it was typed and then names the file it would hit.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"import", "--store", store, csv, "--output", folder + "/./linked.csv"},
         "--output " + folder + "/./linked.csv would overwrite the CSV file " + csv},
        {{"import", "--store", folder + "/new.db", csv, "--output", folder + "/new.db"},
         "--output " + folder + "/new.db would overwrite the store " + folder + "/new.db"},
        {{"import", "--store", store, csv, "--output", store + "-wal"},
         "--output " + store + "-wal would overwrite the store's write-ahead log " + store +
             "-wal"},
        {{"import", "--store", folder + "/new.db", "--table", series, "--values", "value",
          "--output", series},
         "--output " + series + " would overwrite the CSV file " + series},
        {{"import", "--store", folder + "/new.db", "--table", series, "--values", "value",
          "--characteristics", csv, "--output", folder + "/linked.csv"},
         "--output " + folder + "/linked.csv would overwrite the CSV file " + csv},
        {{"list", "--store", store, "--output", folder + "/store-link.svg"},
         "--output " + folder + "/store-link.svg would overwrite the store " + store},
        {{"export", "--store", store, "--characteristic", "gauge", "--output", store},
         "--output " + store + " would overwrite the store " + store},
        {{"trend", "--store", store, "--characteristic", "gauge", "--statistic", "individuals",
          "--intervals", "3", "--plot", folder + "/store-link.svg"},
         "--plot " + folder + "/store-link.svg would overwrite the store " + store},
        {{"autocorrelation", series, "--column", "value", "--max-lag", "2", "--output",
          folder + "/../" + std::filesystem::path(folder).filename().string() + "/series.csv"},
         "--output " + folder + "/../" + std::filesystem::path(folder).filename().string() +
             "/series.csv would overwrite the CSV file " + series},
        {{"autocorrelation", series, "--column", "value", "--max-lag", "2", "--output",
          folder + "/out.svg", "--plot", folder + "/out.svg"},
         "--plot " + folder + "/out.svg would overwrite the report of --output " + folder +
             "/out.svg"},
    };
    for (const auto &c : cases) {
        const ToolRun run = run_tool(c.arguments);
        EXPECT_EQ(run.exit_code, 2) << c.message;
        EXPECT_EQ(run.err, "zeptrend: " + c.message + "; choose another file\n");
    }
    EXPECT_EQ(read_file(store), store_before);
    EXPECT_EQ(read_file(csv), csv_before);
    EXPECT_EQ(read_file(series), series_before);
    // Several cases name new.db as their store, so its absence shows that the refusal comes before
    // the import creates anything.
    EXPECT_FALSE(std::filesystem::exists(folder + "/new.db"));
}

// A capability index that the characteristic's limits and target cannot
// form is refused, not listed as a 0 for every interval.
TEST(CapabilityTrend, NeedsTheLimitsAndTargetOfItsIndex)
{
    // The tests outside the fixture name their folders themselves, and the name must differ from
    // that of each other test, because scratch_folder deletes what it finds there.
    const std::string folder = scratch_folder("capability_inputs");
    std::string csv = "definition,1,1,d\n";
    // The last three fields are the upper limit, the lower limit and the target, so the names tell
    // what each characteristic has: the second has only the upper limit 12, the third the lower
    // limit 8 and the target 10, the fourth both limits and no target.
    const char *characteristics[] = {"1,none,mm,,,,,", "2,upper,mm,,,12,,",
                                     "3,lower_and_target,mm,,,,8,10", "4,both,mm,,,12,8,"};
    // Each characteristic gets one subgroup with its own id and the same three values, so the
    // cases differ only in limits and target. The values are unequal because an index divides by
    // their spread, which must not be zero.
    for (int id = 1; id <= 4; ++id) {
        const std::string subgroup = std::to_string(id);
        csv += "characteristic," + std::string(characteristics[id - 1]) + "\nsubgroup," + subgroup +
               "," + subgroup + ",1,0,3,2024-01-01T00:00:00\n";
        for (const char *value : {"1,0,9", "2,0,10", "3,0,11.5"}) {
            csv += "value," + subgroup + "," + value + "\n";
        }
    }
    const std::string csv_file = folder + "/limits.csv";
    // The temporary stream is destroyed at the end of the statement, so the file is complete when
    // the import starts.
    std::ofstream(csv_file) << csv;
    const std::string store = folder + "/limits.db";
    ASSERT_EQ(run_tool({"import", "--store", store, csv_file}).exit_code, 0);

    // Where an index cannot be formed, the case holds the words that name what is missing. The
    // one-sided cpu and cpl need just their own limit and cpk either of them, while cp needs both.
    // With a target, cpmk is content with one limit, but cpm is not; with both limits, the two are
    // formed even without a target.
    const struct {
        const char *characteristic;
        const char *statistic;
        const char *needed; // nullptr: formed
    } cases[] = {
        {"none", "cpk", "an upper or a lower specification limit"},
        {"none", "mean", nullptr},
        {"upper", "cpk", nullptr},
        {"upper", "cpu", nullptr},
        {"upper", "cpl", "the lower specification limit"},
        {"upper", "cp", "both specification limits"},
        {"upper", "cpmk", "both specification limits, or a target and one of them"},
        {"lower_and_target", "cpl", nullptr},
        {"lower_and_target", "cpmk", nullptr},
        {"lower_and_target", "cpu", "the upper specification limit"},
        {"lower_and_target", "cpm", "both specification limits"},
        {"both", "cp", nullptr},
        {"both", "cpm", nullptr},
        {"both", "cpmk", nullptr},
    };
    for (const auto &c : cases) {
        const ToolRun run = run_tool({"trend", "--store", store, "--characteristic",
                                      c.characteristic, "--statistic", c.statistic, "--start", "0",
                                      "--width", "1", "--intervals", "1", "--format", "json"});
        const std::string label = std::string(c.characteristic) + " " + c.statistic;
        if (c.needed == nullptr) {
            EXPECT_EQ(run.exit_code, 0) << label << ": " << run.err;
            // A formed index of these values cannot be 0, which is the figure that must not stand
            // in for a missing limit.
            EXPECT_NE(json::parse(run.out)["elements"][0]["result"], 0.0) << label;
            continue;
        }
        EXPECT_EQ(run.exit_code, 1) << label;
        // Only the end of the message is compared, from the colon on, and the label tells which of
        // the cases failed.
        EXPECT_NE(run.err.find(std::string(": it needs ") + c.needed + ", which " +
                               c.characteristic + " does not have\n"),
                  std::string::npos)
            << label << ": " << run.err;
        EXPECT_EQ(run.out, "") << label;
    }
}

// Selections that used to come out as a success with wrong figures, or as
// "no stored data": keys beyond the library's key table (one definition and
// one counted key per subgroup), and stored counts whose 32-bit sum wraps.
TEST(UntakeableSelections, AreRefusedWithTheReason)
{
    const std::string folder = scratch_folder("untakeable_selections");
    // Each pass adds a definition, a counted key, a subgroup and a value that share one number, so
    // the number of keys grows with the passes. The 9991 in the expected message is 3 * 3330 + 1,
    // just past the 9990 that fit.
    std::string many_keys = "characteristic,1,many_keys,,,,,,\n";
    for (int s = 1; s <= 3330; ++s) {
        const std::string id = std::to_string(s);
        many_keys += "definition," + id + ",1,d\ncounted_key,many_keys," + id + "\nsubgroup," + id +
                     ",many_keys," + id + ",0,1,2024-01-01T00:00:00\nvalue," + id + ",1," + id +
                     ",1\n";
    }
    // Each stored count fits a signed 32-bit integer, whose largest value is 2147483647, but both
    // subgroups lie at key 0 and so fall in the same element. Their sum of 4000000000 would wrap
    // to -294967296 and turn the percentage into nonsense.
    const std::string huge_counts = "characteristic,1,huge_counts,,,,,,\n"
                                    "definition,1,0,\"counted by stored_count\"\n"
                                    "subgroup,1,huge_counts,1,0,2000000000,2024-01-01T00:00:00\n"
                                    "value,1,1,0,1\n"
                                    "subgroup,2,huge_counts,1,0,2000000000,2024-01-01T01:00:00\n"
                                    "value,2,1,0,2\n";
    const struct {
        std::string name;
        std::string csv;
        std::string message;
    } cases[] = {
        {"many_keys", many_keys,
         "the selection has 9991 keys (definition keys, characteristic ids and value keys), more "
         "than the 9990 that a key table of 10000 slots holds"},
        {"huge_counts", huge_counts,
         "the count of element 1 wrapped past the 32-bit range (stored counts too large)"},
    };
    for (const auto &c : cases) {
        const std::string csv_file = folder + "/" + c.name + ".csv";
        std::ofstream(csv_file) << c.csv;
        const std::string store = folder + "/" + c.name + ".db";
        // The import has to succeed, as the data are valid in a store; it is the selection made by
        // trend that cannot be taken.
        ASSERT_EQ(run_tool({"import", "--store", store, csv_file}).exit_code, 0) << c.name;
        const ToolRun run =
            run_tool({"trend", "--store", store, "--characteristic", c.name, "--statistic",
                      "percent", "--start", "0", "--width", "1", "--intervals", "1"});
        EXPECT_EQ(run.exit_code, 1) << c.name;
        // The full key table is reported with the characteristic and the store in front, the
        // wrapped count without them, so the expected text is put together by case.
        const std::string context =
            c.name == "many_keys" ? "no trend of many_keys from " + store + ": " : "";
        EXPECT_EQ(run.err, "zeptrend: " + context + c.message + "\n");
        EXPECT_EQ(run.out, "") << c.name;
    }
}

TEST_F(StoreCommands, SaysCancelledAndExits130WhenTheUserStops)
{
    // The host's own dialog library asks to stop at the first cancel query.
    const std::string library_path =
        std::string(ZEPTREND_CANCELLING_DIALOG_DIR) + ":" +
        (std::getenv("LD_LIBRARY_PATH") ? std::getenv("LD_LIBRARY_PATH") : "");
    // The child gets the environment of the test process, so the variable is set here and reaches
    // the tool through run_tool. The folder stands first in the list because the loader takes the
    // first library that matches.
    setenv("LD_LIBRARY_PATH", library_path.c_str(), 1);
    const ToolRun run = trend("mean", {"--start", "0", "--width", "10", "--intervals", "4"});
    // Removed before the checks, so that tools started later by this process do not load the
    // cancelling library.
    unsetenv("LD_LIBRARY_PATH");
    // StartedTool::wait would also report 130 for a tool killed by signal 2, as 128 + 2. The
    // message on standard error shows that the tool noticed the request and ended by itself.
    EXPECT_EQ(run.exit_code, 130);
    EXPECT_EQ(run.err, "zeptrend: cancelled\n");
    EXPECT_EQ(run.out, "");
}

TEST(SampleStore, DailyMeansAndCpkOfTheFillWeightWithTheirCharts)
{
    const std::string folder = scratch_folder("sample_store");
    // Both statistics run over the same selection, and each gets a chart file of its own, so the
    // second does not replace the first.
    for (const char *statistic : {"mean", "cpk"}) {
        const std::string chart = folder + "/" + statistic + ".svg";
        const ToolRun run =
            run_tool({"trend", "--store", ZEPTREND_SAMPLE_STORE, "--characteristic", "fill_weight",
                      "--statistic", statistic, "--start", "0", "--width", "24", "--intervals",
                      "28", "--format", "json", "--plot", chart});
        ASSERT_EQ(run.exit_code, 0) << statistic << ": " << run.err;
        const json report = json::parse(run.out);
        // Intervals of 24 keys, 28 of them, cover 672 keys, and the summary must count as many
        // subgroups.
        ASSERT_EQ(report["elements"].size(), 28u) << statistic;
        EXPECT_EQ(report["summary"]["elements_with_result"], 28) << statistic;
        EXPECT_EQ(report["summary"]["subgroups"], 672) << statistic;
        // Starts far above the results, so the first element replaces it.
        double smallest = 1e300;
        for (const auto &element : report["elements"]) {
            smallest = std::min(smallest, element["result"].get<double>());
        }
        // Compared without a tolerance: JSON keeps every digit, so the summary must hold the very
        // number that one of the elements has.
        EXPECT_EQ(report["summary"]["minimum"], smallest) << statistic;
        // The chart is rendered only where the converter is installed, and its exit code of 0 then
        // shows that the SVG can be read. Elsewhere this step is passed over, and the figures
        // above are still checked.
        if (std::system("command -v rsvg-convert >/dev/null 2>&1") == 0) {
            EXPECT_EQ(std::system(("rsvg-convert -o '" + chart + ".png' '" + chart + "'").c_str()),
                      0)
                << statistic;
        }
    }
}

// The attributes characteristic counts each shift by its 80 inspected
// closures (counting mode 0) and the defects whose codes are counted keys:
// the sample's CSV holds 28, 19, 66 and 24 functional defects (codes 101 to
// 104; the cosmetic 201 and 202 are not counted) in its four weeks of 21
// shifts.
TEST(SampleStore, WeeklyPercentagesOfFunctionalClosureDefects)
{
    // The defects are listed by week and divided by the closures inspected in a week, 21 shifts of
    // 80, which makes 1680.
    const double defects[] = {28.0, 19.0, 66.0, 24.0};
    const struct {
        const char *statistic;
        bool complement;
    } cases[] = {{"percent", false}, {"percent-alt", false}, {"percent-complement", true}};
    // The first two statistics must give the same figures here, and the third what is left to 100:
    // week 0 has 100 * 28 / 1680 = 1.667 percent defects and so 98.333 percent as the complement.
    for (const auto &c : cases) {
        const ToolRun run = run_tool({"trend", "--store", ZEPTREND_SAMPLE_STORE, "--characteristic",
                                      "closure_defects", "--statistic", c.statistic, "--start", "0",
                                      "--width", "168", "--intervals", "4", "--format", "json"});
        ASSERT_EQ(run.exit_code, 0) << c.statistic << ": " << run.err;
        const json report = json::parse(run.out);
        ASSERT_EQ(report["elements"].size(), 4u) << c.statistic;
        for (std::size_t week = 0; week < 4; ++week) {
            const json &element = report["elements"][week];
            const double percent = 100.0 * defects[week] / 1680.0;
            // The count is the sum of the inspected closures that the subgroups store, not the
            // much smaller number of defects recorded.
            EXPECT_EQ(element["count"], 1680) << c.statistic << " week " << week;
            // The tolerance allows for rounding, since the tool may divide and subtract in another
            // order than this test.
            EXPECT_NEAR(element["result"].get<double>(), c.complement ? 100.0 - percent : percent,
                        1e-9)
                << c.statistic << " week " << week;
        }
        // Four weeks of 21 shifts make 84 subgroups, and the values used are again inspected
        // closures, 4 * 1680 = 6720.
        EXPECT_EQ(report["summary"]["subgroups"], 84) << c.statistic;
        EXPECT_EQ(report["summary"]["values_used"], 4 * 1680) << c.statistic;
    }
}

} // namespace
