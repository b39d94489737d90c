// Every example that a command's --help shows runs as it stands, from the top
// folder of a source tree with a default build.
#include "run_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

// The command lines under "Examples" in a help text, without the word
// "zeptrend"; a line that ends in a backslash goes on on the next one.
std::vector<std::vector<std::string>> examples_in(const std::string &help)
{
    std::vector<std::vector<std::string>> examples;
    std::istringstream lines(help.substr(help.find("\nExamples")));
    bool goes_on = false;
    for (std::string line; std::getline(lines, line);) {
        if (!goes_on && !line.starts_with("  zeptrend ")) {
            continue;
        }
        if (!goes_on) {
            examples.emplace_back();
        }
        goes_on = line.ends_with('\\');
        std::istringstream words(line.substr(0, line.size() - (goes_on ? 1 : 0)));
        for (std::string word; words >> word;) {
            examples.back().push_back(word);
        }
    }
    for (auto &example : examples) {
        example.erase(example.begin());
    }
    return examples;
}

std::string command_line_of(const std::vector<std::string> &arguments)
{
    std::string text = "zeptrend";
    for (const auto &argument : arguments) {
        text += " " + argument;
    }
    return text;
}

TEST(HelpExamples, EveryExampleOfEveryCommandRuns)
{
    // A stand-in for the top folder: the repository's data and this build's
    // sample store where a default build puts it.
    const std::string top = scratch_folder("help_examples");
    std::filesystem::create_directory_symlink(ZEPTREND_SOURCE_DATA, top + "/data");
    std::filesystem::create_directories(top + "/build/default/data");
    std::filesystem::create_symlink(ZEPTREND_SAMPLE_STORE, top + "/build/default/data/sample.db");

    for (const char *command :
         {"import", "set", "list", "export", "trend", "regress", "autocorrelation", "ellipse"}) {
        const ToolRun help = run_tool({command, "--help"});
        ASSERT_EQ(help.exit_code, 0) << command;
        const auto examples = examples_in(help.out);
        EXPECT_FALSE(examples.empty()) << command << " --help shows no example";
        for (const auto &example : examples) {
            const ToolRun run = run_tool(example, top);
            EXPECT_EQ(run.exit_code, 0) << command_line_of(example) << "\n" << run.err;
            EXPECT_FALSE(run.out.empty()) << command_line_of(example);
        }
    }
}

} // namespace
