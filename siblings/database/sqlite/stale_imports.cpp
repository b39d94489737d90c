/*
 * Finds leftover import files by name and removes those that no import seems to use. The start of
 * the name comes from import_file_prefix and the rest is taken apart by importing_process, so both
 * must agree with the code that creates the files. A file goes only when its process is not found
 * and its last change is old enough.
 */
#include "stale_imports.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

namespace zep_store {

namespace {

namespace fs = std::filesystem;

// A file left alone for this long is no longer written by an import.
constexpr std::chrono::minutes settled{1};

// The process id in "PID-N" or "PID-N-wal" (-shm, -journal); nothing for any
// other name.
std::optional<pid_t> importing_process(std::string_view rest)
{
    pid_t pid = 0;
    const char *end = rest.data() + rest.size();
    const auto [after_pid, pid_error] = std::from_chars(rest.data(), end, pid);
    // kill() reads 0 and negative ids as process groups, so they are refused here. "4121-77-wal"
    // passes with pid 4121, number 77 and suffix "-wal".
    if (pid_error != std::errc() || pid <= 0 || after_pid == end || *after_pid != '-') {
        return std::nullopt;
    }
    unsigned long long number = 0;
    const auto [after_number, number_error] = std::from_chars(after_pid + 1, end, number);
    if (number_error != std::errc()) {
        return std::nullopt;
    }
    const std::string_view suffix(after_number, static_cast<std::size_t>(end - after_number));
    if (suffix != "" && suffix != "-wal" && suffix != "-shm" && suffix != "-journal") {
        return std::nullopt;
    }
    return pid;
}

bool process_running(pid_t pid)
{
    // Signal 0 sends nothing and only tests for the process; EPERM means that it exists but may
    // not be signalled by this user.
    return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM;
}

bool recently_changed(const fs::path &file)
{
    std::error_code error;
    const fs::file_time_type changed = fs::last_write_time(file, error);
    // A time that cannot be read counts as recent, and so does one in the future, whose age is
    // negative.
    return error || fs::file_time_type::clock::now() - changed < settled;
}

} // namespace

std::string import_file_prefix(const std::string &store_path)
{
    std::string prefix = ".";
    prefix += fs::path(store_path).filename().string();
    prefix += ".importing-";
    return prefix;
}

void remove_stale_imports(const std::string &store_path)
{
    const fs::path target(store_path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string prefix = import_file_prefix(store_path);
    // Collected first and removed after the loop, because it is unspecified whether a running
    // directory_iterator notices deletions.
    std::vector<fs::path> stale;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!name.starts_with(prefix)) {
            continue;
        }
        const std::optional<pid_t> pid =
            importing_process(std::string_view(name).substr(prefix.size()));
        if (pid && !process_running(*pid) && !recently_changed(entry->path())) {
            stale.push_back(entry->path());
        }
    }
    for (const fs::path &file : stale) {
        fs::remove(file, error);
    }
}

} // namespace zep_store
