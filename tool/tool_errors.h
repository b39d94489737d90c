// The three ways a command can fail, each with its exit code: bad data or a
// computation that cannot be made (1), bad usage (2), a cancel by the user
// (130).
#ifndef ZEPTREND_TOOL_ERRORS_H
#define ZEPTREND_TOOL_ERRORS_H

#include <stdexcept>
#include <string>

namespace zeptrend {

inline constexpr int exit_success = 0;
inline constexpr int exit_data_error = 1;
inline constexpr int exit_usage_error = 2;
inline constexpr int exit_cancelled = 130;

// Input that cannot be read or used, or a computation that the library
// refuses for the data given.
class DataError : public std::runtime_error {
public:
    explicit DataError(const std::string &message) : std::runtime_error(message) {}
};

// Options that contradict each other or fall outside what a command accepts,
// found after the command line was parsed.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string &message) : std::runtime_error(message) {}
};

// The user pressed Ctrl-C while the library was busy.
class Cancelled : public std::runtime_error {
public:
    Cancelled() : std::runtime_error("cancelled") {}
};

} // namespace zeptrend

#endif
