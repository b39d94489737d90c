// The README's five-command job on a CSV file runs as the README writes it,
// from a stand-in for the top folder of the source tree.
#include "run_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

// The command lines of the shell block that follows the README's marker of
// the job, without the word "zeptrend".
std::vector<std::vector<std::string>> job_commands()
{
    const std::string readme = read_file(ZEPTREND_README);
    const auto marker = readme.find("<!-- five-command job");
    EXPECT_NE(marker, std::string::npos);
    const auto block = readme.find("```sh\n", marker);
    const auto end = readme.find("```\n", block + 6);
    std::istringstream lines(readme.substr(block + 6, end - block - 6));
    std::vector<std::vector<std::string>> commands;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> command;
        for (std::string word; words >> word;) {
            command.push_back(word);
        }
        EXPECT_EQ(command.front(), "zeptrend") << line;
        command.erase(command.begin());
        commands.push_back(command);
    }
    return commands;
}

TEST(ReadmeJob, TheFiveCommandsRunAsWritten)
{
    const std::string top = scratch_folder("readme_job");
    std::filesystem::create_directory_symlink(ZEPTREND_SOURCE_DATA, top + "/data");
    const auto commands = job_commands();
    ASSERT_EQ(commands.size(), 5u);
    for (const auto &command : commands) {
        const ToolRun run = run_tool(command, top);
        EXPECT_EQ(run.exit_code, 0) << command.front() << ": " << run.err;
        // No note or warning of the tool's own (a sanitizer's report of
        // the renderer's suppressions may follow a PNG).
        EXPECT_EQ(run.err.find("zeptrend:"), std::string::npos) << command.front() << run.err;
    }
    EXPECT_GT(std::filesystem::file_size(top + "/daily_means.png"), 1000u);
    EXPECT_NE(read_file(top + "/capability.html").find("<svg"), std::string::npos);
    // The export is a plain table again, a row per weight.
    const std::string exported = read_file(top + "/fill_weight.csv");
    EXPECT_EQ(exported.rfind("time,subgroup,fill_weight,key\n", 0), 0u) << exported.substr(0, 80);
    EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), 3361);
}

} // namespace
