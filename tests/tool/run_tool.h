// Runs the built zeptrend with arguments and collects its exit code, standard
// output and standard error.
#ifndef ZEPTREND_RUN_TOOL_H
#define ZEPTREND_RUN_TOOL_H

#include <string>
#include <vector>

#include <sys/types.h>

struct ToolRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// A program started in `working_folder` (the test's own when empty) that
// runs while the test goes on: `command` is the program, found on PATH, and
// its arguments. Its standard input is read from `input_file` (nothing when
// it is empty).
class StartedTool {
public:
    explicit StartedTool(const std::vector<std::string> &command,
                         const std::string &working_folder = "",
                         const std::string &input_file = "");
    // 0 when it could not be started.
    pid_t pid() const { return pid_; }
    // Waits for it to end and collects what it wrote.
    ToolRun wait();

private:
    pid_t pid_ = 0;
    std::string out_path_;
    std::string err_path_;
};

// Runs zeptrend with `arguments` in `working_folder`, or in the test's own
// when that is empty, with standard input read from `input_file`.
ToolRun run_tool(const std::vector<std::string> &arguments, const std::string &working_folder = "",
                 const std::string &input_file = "");

// A fresh folder for the files of one test.
std::string scratch_folder(const std::string &test_name);

std::string data_file(const std::string &name);

std::string read_file(const std::string &path);

#endif
