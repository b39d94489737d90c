// Counts of defects with their inspection sizes through the program: import
// --table --inspection-size and what it refuses, the u chart of the stored
// sizes against R's figures (tests/spc/data/chart_figures.txt) on the rolls
// of dyed cloth of a textbook and on MASS's Insurance claims, the c chart's
// note, and the sizes through export and import again.
#include "figure_file.h"
#include "run_tool.h"
#include "scratch_store_test.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace zeptrend {
namespace {

using json = nlohmann::json;

// Runs the tool on counts of defects that come with an inspection size and checks the stored
// sizes, the charts and the messages. The fixture's import() fills a store and its trend() charts
// that store as JSON, which expect_u_chart() compares element by element with R's figures. Those
// are read from a file on first use and kept for the rest of the run. Both helpers work on the
// member store by default, so imports within a test add up, and a test that needs a fresh or
// different store has to remove it or point the member elsewhere.
const spc::testing::Figures &figures()
{
    static const spc::testing::Figures read =
        spc::testing::read_figures(data_file("../../spc/data/chart_figures.txt"));
    return read;
}

const std::vector<double> &figure(const std::string &name) { return figures().at(name); }

// The tolerance is relative, so small rates are held as tightly as large ones. For an expected 0,
// such as a lower limit cut off at zero, it becomes 0 and the value must match exactly.
void expect_agrees(double actual, double expected, const std::string &what)
{
    EXPECT_NEAR(actual, expected, 1e-12 * std::fabs(expected)) << what;
}

class InspectionSizes : public ScratchStoreTest {
protected:
    // Returns the run unchecked, since some tests expect the import to fail. An empty `into` means
    // the fixture's own store; the copy test passes other paths to keep the source store as it is.
    ToolRun import(std::vector<std::string> arguments, const std::string &into = "") const
    {
        // The command word has to come first, so the fixed arguments go in front of the caller's
        // options.
        arguments.insert(arguments.begin(), {"import", "--store", into.empty() ? store : into});
        return run_tool(arguments);
    }

    // The exit code is left to the caller, because refusals are tested through this method too. A
    // caller that parses the output should check the code first: a failed run need not have
    // printed JSON.
    ToolRun trend(const std::string &characteristic, std::vector<std::string> more) const
    {
        more.insert(more.begin(), {"trend", "--store", store, "--characteristic", characteristic,
                                   "--format", "json"});
        return run_tool(more);
    }

    // The u chart's elements against R's figures `name`_u...
    static void expect_u_chart(const ToolRun &run, const std::string &name)
    {
        // An ASSERT in here ends this helper but not the test that called it, so the caller goes
        // on to its next check.
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const json report = json::parse(run.out);
        const json &elements = report["elements"];
        // The sizes must match before the loop, which indexes R's vectors by the position of the
        // element.
        ASSERT_EQ(elements.size(), figure(name + "_u").size()) << name;
        expect_agrees(report["summary"]["chart_centre"], figure(name + "_u_centre")[0], name);
        // The centre line is one number for the whole chart, hence the index 0, while the limits
        // are read per element: on a u chart they lie closer to the centre the larger the
        // inspection size. A null in one of these fields would throw in the conversion to double
        // instead of failing an expectation.
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const std::string what = name + " element " + std::to_string(i + 1);
            expect_agrees(elements[i]["result"], figure(name + "_u")[i], what);
            expect_agrees(elements[i]["cl"], figure(name + "_u_centre")[0], what);
            expect_agrees(elements[i]["lcl"], figure(name + "_u_lcl")[i], what);
            expect_agrees(elements[i]["ucl"], figure(name + "_u_ucl")[i], what);
        }
    }
};

TEST_F(InspectionSizes, TheUChartOfStoredSizesAgreesWithR)
{
    ASSERT_EQ(import({"--table", data_file("inspection/dyed_cloth.csv"), "--values",
                      "nonconformities", "--inspection-size", "inspection_units"})
                  .exit_code,
              0);
    // Ten intervals of one subgroup, one for each roll of cloth.
    const std::vector<std::string> rolls = {"--statistic", "subgroup-means", "--intervals",
                                            "10",          "--chart",        "u"};
    const ToolRun cloth = trend("nonconformities", rolls);
    expect_u_chart(cloth, "cloth");
    const json report = json::parse(cloth.out);
    // The sizes differ from roll to roll, so the summary gives their range in place of a single n.
    EXPECT_EQ(report["summary"]["subgroup_size"], "n varying, 8 to 13");
    // The fifth roll has a fractional size, which must come back unrounded.
    EXPECT_EQ(report["elements"][4]["inspection_size"], 9.5);
    // The same ten rolls, but with the limits estimated from the first five, which is a separate
    // set of R's figures.
    std::vector<std::string> baseline = rolls;
    baseline.insert(baseline.end(), {"--limits-from", "1", "--limits-to", "5"});
    expect_u_chart(trend("nonconformities", baseline), "cloth_first_5");

    // Each group of holders a subgroup of one count, as individual values or
    // subgroups; each district the sum of its 16 groups' claims and holders.
    ASSERT_EQ(import({"--table", data_file("inspection/insurance_claims.csv"), "--values", "Claims",
                      "--inspection-size", "Holders"})
                  .exit_code,
              0);
    // With one count in a subgroup, the value and the subgroup are the same element, so both
    // statistics must give the same 64 points.
    for (const char *statistic : {"individuals", "subgroup-means"}) {
        expect_u_chart(
            trend("Claims", {"--statistic", statistic, "--intervals", "64", "--chart", "u"}),
            "insurance");
    }
    // Four intervals of 16 subgroups cover the 64 groups: 1 to 16, 17 to 32, 33 to 48 and 49 to
    // 64.
    expect_u_chart(trend("Claims", {"--statistic", "mean", "--start", "1", "--width", "16",
                                    "--intervals", "4", "--chart", "u"}),
                   "insurance_district");
}

TEST_F(InspectionSizes, TheCChartNotesSizesThatDifferAndTheUChartRefusesSomeMissing)
{
    // Imports the rows, if there are any, and charts the first `count` panels. The file is written
    // anew with just the new rows, but the store keeps the earlier ones, so the calls build on
    // each other: two panels, then three, then four. Their order matters, and `count` has to be
    // the total so far.
    const auto panels = [&](const std::string &rows, const std::string &chart, int count) {
        if (!rows.empty()) {
            const std::string table = write("panels.csv", "panel,scratches,area\n" + rows);
            EXPECT_EQ(
                import({"--table", table, "--values", "scratches", "--inspection-size", "area"})
                    .exit_code,
                0);
        }
        return trend("scratches", {"--statistic", "subgroup-means", "--intervals",
                                   std::to_string(count), "--chart", chart});
    };
    // Both areas are 2, so the c chart's assumption holds and there must be no note.
    const ToolRun equal = panels("1,4,2\n2,1,2\n", "c", 2);
    ASSERT_EQ(equal.exit_code, 0) << equal.err;
    EXPECT_EQ(equal.err.find("inspection size"), std::string::npos) << equal.err;
    const ToolRun differing = panels("3,6,4\n", "c", 3);
    ASSERT_EQ(differing.exit_code, 0) << differing.err;
    // The newline in front requires the note to start a line of its own after other text on
    // standard error. The sizes are now 2, 2 and 4, hence the range 2 to 4.
    EXPECT_NE(differing.err.find("\nzeptrend: the inspection sizes of the elements differ (2 to "
                                 "4); the c chart assumes equal inspection units: --chart u "
                                 "charts the defects per unit\n"),
              std::string::npos)
        << differing.err;
    // The counts, not the rates.
    EXPECT_EQ(json::parse(differing.out)["elements"][2]["result"], 6.0);

    // The fourth panel's area is empty, so it is stored without a size. The c chart needs no sizes
    // and still succeeds, with a note.
    const ToolRun some = panels("4,2,\n", "c", 4);
    ASSERT_EQ(some.exit_code, 0) << some.err;
    EXPECT_NE(some.err.find("\nzeptrend: some subgroups of scratches have an inspection size and "
                            "some not; the c chart counts the defects as they are\n"),
              std::string::npos)
        << some.err;
    // Empty rows skip the import: this is the same store of four panels, now under the u chart,
    // which has to divide by a size that panel 4 lacks.
    const ToolRun refused = panels("", "u", 4);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.err, "zeptrend: subgroup 4 of element 4 has no inspection size, while other "
                           "subgroups of scratches have one: the u chart needs the inspection "
                           "size of every subgroup it charts, or of none\n");
}

// With individuals each value is an element: a subgroup of several values
// has one size for them all, which no value has alone.
TEST_F(InspectionSizes, TheUChartOfIndividualsRefusesASizeOfSeveralValues)
{
    // Rows taken in twos make subgroup 1 of the counts 3 and 1 on size 2, and subgroup 2 of the
    // counts 4 and 2 on size 1.5.
    const std::string table = write("pairs.csv", "d,a\n3,2\n1,2\n4,1.5\n2,1.5\n");
    ASSERT_EQ(import({"--table", table, "--values", "d", "--inspection-size", "a",
                      "--subgroup-size", "2"})
                  .exit_code,
              0);
    const ToolRun run =
        trend("d", {"--statistic", "individuals", "--intervals", "4", "--chart", "u"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "zeptrend: subgroup 1 holds several values under one inspection size: chart "
                       "the statistic subgroup-means, whose elements are subgroups\n");
    // The same store can be charted by subgroup, as the message advises; that leaves two elements
    // in place of four.
    const ToolRun subgroups =
        trend("d", {"--statistic", "subgroup-means", "--intervals", "2", "--chart", "u"});
    ASSERT_EQ(subgroups.exit_code, 0) << subgroups.err;
    const json elements = json::parse(subgroups.out)["elements"];
    EXPECT_EQ(elements[0]["result"], 2.0); // (3 + 1) / 2
    EXPECT_EQ(elements[1]["result"], 4.0); // (4 + 2) / 1.5
}

// A count that the value filter rejects is left out with the units its
// subgroup inspected.
TEST_F(InspectionSizes, AnIntervalSumsTheSizesOfTheSubgroupsWhoseCountsItTakes)
{
    // Three subgroups of one count: 3 on 2 units, 50 on 5 units and 4 on 1.5 units. The 50 is the
    // count that the filter rejects.
    const std::string records = write("flaws.csv", "characteristic,1,flaws,,10,,,,\n"
                                                   "definition,1,1,counts\n"
                                                   "subgroup,1,flaws,1,1,1,2024-01-01T00:00:00\n"
                                                   "value,1,1,0,3\n"
                                                   "inspection_size,1,2\n"
                                                   "subgroup,2,flaws,1,2,1,2024-01-01T01:00:00\n"
                                                   "value,2,1,0,50\n"
                                                   "inspection_size,2,5\n"
                                                   "subgroup,3,flaws,1,3,1,2024-01-01T02:00:00\n"
                                                   "value,3,1,0,4\n"
                                                   "inspection_size,3,1.5\n");
    ASSERT_EQ(import({records}).exit_code, 0);
    const ToolRun run = trend("flaws", {"--statistic", "mean", "--start", "1", "--width", "3",
                                        "--intervals", "1", "--chart", "u"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json element = json::parse(run.out)["elements"][0];
    // 2 + 1.5, without the 5 units of the rejected count.
    EXPECT_EQ(element["inspection_size"], 3.5);
    // (3 + 4) / 3.5. With the rejected subgroup's units left in, it would be 7 / 8.5, about 0.82.
    EXPECT_EQ(element["result"], 2.0);
}

// Subgroups of several rows take the size their rows agree on; a row's
// missing size gives none, and what is no positive finite number, or a size
// that differs within a subgroup, fails the import with its line, nothing
// written.
TEST_F(InspectionSizes, TheImportTakesOneSizePerSubgroupAndRefusesTheRest)
{
    const struct {
        const char *case_name;
        std::string table;
        std::vector<std::string> options;
        std::string sizes;   // subgroup=size lines of the store, with exit code 0
        std::string message; // after the table's name, with exit code 1
    } cases[] = {
        {"one row each, fractional and missing",
         "d,a\n3,2.5\n1,NA\n4,\n2,0.125\n",
         {},
         "1=2.5\n4=0.125\n",
         ""},
        {"rows of a subgroup that agree",
         "d,a\n3,2\n1,2\n4,1.5\n2,1.5\n",
         {"--subgroup-size", "2"},
         "1=2.0\n2=1.5\n",
         ""},
        {"labelled subgroups, decimal commas",
         "g;d;a\nx;3;0,5\ny;1;\nx;2;0,5\n",
         {"--subgroup", "g", "--delimiter", ";", "--decimal-comma"},
         "1=0.5\n",
         ""},
        {"sizes that differ within a subgroup",
         "d,a\n3,2\n1,2.5\n",
         {"--subgroup-size", "2"},
         "",
         ", line 3, column 2 (\"a\"): the inspection size 2.5 differs from 2 on line 2 of the "
         "same subgroup; a subgroup has one inspection size"},
        {"a size missing on one row of a subgroup",
         "d,a\n3,2\n1,\n",
         {"--subgroup-size", "2"},
         "",
         ", line 3, column 2 (\"a\"): the inspection size none differs from 2 on line 2 of the "
         "same subgroup; a subgroup has one inspection size"},
        {"zero",
         "d,a\n3,1\n1,0\n",
         {},
         "",
         ", line 3, column 2 (\"a\"): the inspection size \"0\" is not a positive finite number"},
        {"negative",
         "d,a\n3,-1.5\n",
         {},
         "",
         ", line 2, column 2 (\"a\"): the inspection size \"-1.5\" is not a positive finite "
         "number"},
        {"NaN",
         "d,a\n3,NaN\n",
         {},
         "",
         ", line 2, column 2 (\"a\"): the inspection size \"NaN\" is not a positive finite "
         "number"},
        {"infinite",
         "d,a\n3,inf\n",
         {},
         "",
         ", line 2, column 2 (\"a\"): the inspection size \"inf\" is not a positive finite "
         "number"},
        {"not a number",
         "d,a\n3,wide\n",
         {},
         "",
         ", line 2, column 2 (\"a\"): the inspection size \"wide\" is not a positive finite "
         "number"},
        {"a decimal comma not asked for",
         "d;a\n3;1,5\n",
         {"--delimiter", ";"},
         "",
         ", line 2, column 2 (\"a\"): the inspection size \"1,5\" is not a positive finite "
         "number; give --decimal-comma to read decimal commas"},
        {"no such column",
         "d,b\n3,1\n",
         {},
         "",
         ": no column \"a\" for --inspection-size; the columns are d, b"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.case_name);
        const std::string table = write("t.csv", c.table);
        // The value column is d and the size column a in each case; the last table has no a on
        // purpose.
        std::vector<std::string> options = {"--table",           table, "--values", "d",
                                            "--inspection-size", "a"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        // The cases share one store path. Without this, sizes from an earlier case would mix into
        // the export, and the check that a refused import leaves no store would find the old one.
        std::filesystem::remove(store);
        const ToolRun run = import(options);
        if (c.message.empty()) {
            ASSERT_EQ(run.exit_code, 0) << run.err;
            const ToolRun exported =
                run_tool({"export", "--store", store, "--characteristic", "d", "--format", "json"});
            ASSERT_EQ(exported.exit_code, 0) << exported.err;
            // One row per value: a subgroup of two values has two.
            std::map<std::int64_t, double> sizes;
            // A named copy, because a range-for directly over a member of the temporary from
            // parse() would outlive the document it refers to.
            const json values = json::parse(exported.out)["values"];
            for (const json &row : values) {
                // Subgroups without a size are left out of the text: in the first case 2 and 3
                // have none, so 1 and 4 remain.
                if (!row["inspection_size"].is_null()) {
                    sizes[row["subgroup"]] = row["inspection_size"];
                }
            }
            // The map yields the subgroups in ascending order, so the text does not depend on the
            // order of the rows.
            std::string lines;
            for (const auto &[subgroup, size] : sizes) {
                // dump() writes a whole double as 2.0 and a fraction in its shortest form, which
                // is how the expected strings are written; std::to_string would give 2.000000.
                lines += std::to_string(subgroup) + "=" + json(size).dump() + "\n";
            }
            EXPECT_EQ(lines, c.sizes);
        } else {
            EXPECT_EQ(run.exit_code, 1);
            // Compares the whole of standard error, so an extra note or a second message fails the
            // case too.
            EXPECT_EQ(run.err, "zeptrend: " + table + c.message + "\n");
            EXPECT_FALSE(std::filesystem::exists(store));
        }
    }
}

// The plain export's column and the records carry the sizes into a new
// store, and a store without sizes exports as before.
TEST_F(InspectionSizes, ExportsCarryTheSizesIntoANewStore)
{
    ASSERT_EQ(import({"--table", data_file("inspection/dyed_cloth.csv"), "--values",
                      "nonconformities", "--inspection-size", "inspection_units"})
                  .exit_code,
              0);
    const ToolRun plain = run_tool({"export", "--store", store, "--characteristic",
                                    "nonconformities", "--output", folder + "/plain.csv"});
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    // The exported table names its own subgroups and times, so the import is told to use those
    // columns instead of forming subgroups anew.
    ASSERT_EQ(import({"--table", folder + "/plain.csv", "--time", "time", "--subgroup", "subgroup",
                      "--values", "nonconformities", "--inspection-size", "inspection_size"},
                     folder + "/plain.db")
                  .exit_code,
              0);
    // The records format is exported without naming a characteristic, and its import needs no
    // column options.
    const ToolRun records = run_tool(
        {"export", "--store", store, "--format", "records", "--output", folder + "/records.csv"});
    ASSERT_EQ(records.exit_code, 0) << records.err;
    ASSERT_EQ(import({folder + "/records.csv"}, folder + "/records.db").exit_code, 0);
    const std::vector<std::string> rolls = {"--statistic", "subgroup-means", "--intervals",
                                            "10",          "--chart",        "u"};
    for (const char *copy : {"/plain.db", "/records.db"}) {
        // trend() reads the member store, so pointing it at the copy makes the chart come from
        // there. Agreement with the same figures of R shows that counts and sizes both survived
        // the round trip.
        store = folder + copy;
        expect_u_chart(trend("nonconformities", rolls), "cloth");
    }
}

} // namespace
} // namespace zeptrend
