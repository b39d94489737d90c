// Runs the built zeptrend with arguments and collects its exit code, standard
// output and standard error.
#ifndef ZEPTREND_RUN_TOOL_H
#define ZEPTREND_RUN_TOOL_H

#include <string>
#include <vector>

struct ToolRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Runs it in `working_folder`, or in the test's own when that is empty, with
// standard input read from `input_file` (nothing when it is empty).
ToolRun run_tool(const std::vector<std::string> &arguments,
                 const std::string &working_folder = "", const std::string &input_file = "");

// A fresh folder for the files of one test.
std::string scratch_folder(const std::string &test_name);

std::string data_file(const std::string &name);

std::string read_file(const std::string &path);

#endif
