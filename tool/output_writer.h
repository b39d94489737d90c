// Where a command's report and chart go: the report to standard output or to
// --output FILE in the --format asked for, the chart to --plot FILE.svg.
// Without --format the report is a text table when it goes to a terminal and
// CSV otherwise (a file or a pipe).
#ifndef ZEPTREND_OUTPUT_WRITER_H
#define ZEPTREND_OUTPUT_WRITER_H

#include "commands.h"
#include "report_format.h"

#include <string>

namespace zeptrend {

struct OutputOptions {
    std::string format;      // "table", "csv", "json", or empty for the default
    std::string output_path; // empty: standard output
    std::string plot_path;   // empty: no chart
};

OutputFormat chosen_format(const std::string &requested, bool to_terminal);

// Writes both; DataError when a file cannot be written.
void deliver(const CommandOutput &output, const OutputOptions &options);

} // namespace zeptrend

#endif
