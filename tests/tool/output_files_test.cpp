// Where a report or chart goes when it cannot be written: an import fails
// before it stores anything when its --output cannot be created, and once it
// has stored its rows a report that cannot be written fails nothing; a
// report or chart that fails part-way leaves the file at its path as it was.
#include "run_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

const std::string table_text = "time,w\n2024-03-04 00:00,1\n2024-03-04 01:00,2\n";

// zeptrend with `arguments`, run by a shell that first does `setup`.
ToolRun run_in_shell(const std::string &setup, const std::vector<std::string> &arguments)
{
    std::vector<std::string> command{"sh", "-c", setup + "; exec \"$0\" \"$@\"", ZEPTREND_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return StartedTool(command).wait();
}

// The files in `folder` other than `kept`: what a failed write left behind.
std::vector<std::string> others_in(const std::string &folder, const std::vector<std::string> &kept)
{
    std::vector<std::string> found;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(kept.begin(), kept.end(), name) == kept.end()) {
            found.push_back(name);
        }
    }
    return found;
}

TEST(OutputFiles, AnImportWhoseReportCannotBeCreatedStoresNothing)
{
    const std::string folder = scratch_folder("import_output_in_a_missing_folder");
    const std::string table = folder + "/table.csv";
    std::ofstream(table) << table_text;
    const std::string store = folder + "/store.db";
    const ToolRun run = run_tool({"import", "--store", store, "--table", table, "--time", "time",
                                  "--values", "w", "--output", folder + "/missing/x.csv"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err,
              "zeptrend: cannot write " + folder + "/missing/x.csv: No such file or directory\n");
    EXPECT_FALSE(std::filesystem::exists(store));
}

// A script that repeats a failed import would store its rows twice.
TEST(OutputFiles, AnImportThatHasStoredItsRowsSucceedsWhenItsReportCannotBeWritten)
{
    const std::string folder = scratch_folder("import_report_to_a_full_disk");
    const std::string table = folder + "/table.csv";
    std::ofstream(table) << table_text;
    const std::string store = folder + "/store.db";
    const ToolRun run = run_in_shell("exec >/dev/full", {"import", "--store", store, "--table",
                                                         table, "--time", "time", "--values", "w"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "zeptrend: cannot write to standard output; the import into " + store +
                           " is stored all the same\n");
    const ToolRun listed = run_tool({"list", "--store", store, "--format", "csv"});
    EXPECT_NE(listed.out.find(",2,2,"), std::string::npos) << listed.out; // 2 subgroups, 2 values
}

TEST(OutputFiles, AReportOrChartThatFailsPartWayLeavesTheEarlierFile)
{
    const std::string folder = scratch_folder("output_failing_part_way");
    const std::string report = folder + "/values.csv";
    const std::string chart = folder + "/means.svg";
    std::ofstream(report) << "earlier report\n";
    std::ofstream(chart) << "earlier chart\n";
    // Files may grow to 128 blocks of 512 bytes (64 KiB, room for the
    // store's shared-memory index), and a write beyond fails (EFBIG) instead
    // of stopping the program; the report and chart are larger.
    const std::string limit = "trap '' XFSZ; ulimit -f 128";
    const ToolRun exported =
        run_in_shell(limit, {"export", "--store", ZEPTREND_SAMPLE_STORE, "--characteristic",
                             "fill_weight", "--output", report});
    EXPECT_EQ(exported.exit_code, 1);
    EXPECT_EQ(exported.err, "zeptrend: cannot write " + report + "\n");
    const ToolRun charted =
        run_in_shell(limit, {"trend", "--store", ZEPTREND_SAMPLE_STORE, "--characteristic",
                             "fill_weight", "--statistic", "individuals", "--intervals", "3000",
                             "--plot", chart, "--output", folder + "/elements.csv"});
    EXPECT_EQ(charted.exit_code, 1);
    EXPECT_EQ(charted.err, "zeptrend: cannot write " + chart + "\n");
    EXPECT_EQ(read_file(report), "earlier report\n");
    EXPECT_EQ(read_file(chart), "earlier chart\n");
    EXPECT_EQ(others_in(folder, {"values.csv", "means.svg"}), std::vector<std::string>{});
}

} // namespace
