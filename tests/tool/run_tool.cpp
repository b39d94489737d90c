/*
 * Starts programs with their standard streams tied to files and gives back the exit code and the
 * text written. The StartedTool constructor spawns the child at once; wait must follow to reap it,
 * and reads the files only then, when they are complete. run_tool joins both steps for the built
 * tool.
 */
#include "run_tool.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// A file that cannot be opened gives an empty string, as an empty one does.
std::string read_file(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string scratch_folder(const std::string &test_name)
{
    const auto folder = std::filesystem::path(ZEPTREND_SCRATCH) / test_name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

std::string data_file(const std::string &name)
{
    return std::string(ZEPTREND_TEST_DATA) + "/" + name;
}

StartedTool::StartedTool(const std::vector<std::string> &command, const std::string &working_folder,
                         const std::string &input_file)
{
    // Test programs run side by side, so the files carry the process id.
    static int run_number = 0;
    const auto runs = std::filesystem::path(ZEPTREND_SCRATCH) / "runs";
    std::filesystem::create_directories(runs);
    const std::string base =
        (runs / (std::to_string(getpid()) + "-" + std::to_string(++run_number))).string();
    out_path_ = base + ".out";
    err_path_ = base + ".err";

    // argv points into these copies, so they must not change before the spawn.
    std::vector<std::string> words = command;
    std::vector<char *> argv;
    for (auto &word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(
        &actions, 0, input_file.empty() ? "/dev/null" : input_file.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The actions run in the order added, so a relative input_file is still resolved in the test's
    // own folder.
    if (!working_folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, working_folder.c_str());
    }
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid_ = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
}

// Without a started child, or on a second call, the exit code stays -1.
ToolRun StartedTool::wait()
{
    ToolRun run;
    if (pid_ != 0) {
        int status = 0;
        waitpid(pid_, &status, 0);
        // A child ended by a signal gives 128 plus its number, so signal 9 gives 137.
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pid_ = 0;
    }
    run.out = read_file(out_path_);
    run.err = read_file(err_path_);
    return run;
}

ToolRun run_tool(const std::vector<std::string> &arguments, const std::string &working_folder,
                 const std::string &input_file)
{
    std::vector<std::string> command{ZEPTREND_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return StartedTool(command, working_folder, input_file).wait();
}
