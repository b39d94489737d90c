#include "output_writer.h"

#include "tool_errors.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>

#include <unistd.h>

namespace zeptrend {

namespace {

void write_file(const std::string &path, const std::function<void(std::ostream &)> &write)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        throw DataError("cannot write " + path + ": " + std::strerror(errno));
    }
    write(file);
    file.close();
    if (!file) {
        throw DataError("cannot write " + path);
    }
}

} // namespace

OutputFormat chosen_format(const std::string &requested, bool to_terminal)
{
    if (requested == "table") {
        return OutputFormat::table;
    }
    if (requested == "json") {
        return OutputFormat::json;
    }
    if (requested == "csv") {
        return OutputFormat::csv;
    }
    return to_terminal ? OutputFormat::table : OutputFormat::csv;
}

void deliver(const CommandOutput &output, const OutputOptions &options)
{
    if (!options.plot_path.empty() && output.chart) {
        write_file(options.plot_path, [&](std::ostream &out) { output.chart->write(out); });
    }
    if (options.output_path.empty()) {
        write_report(std::cout, output.report,
                     chosen_format(options.format, isatty(STDOUT_FILENO) == 1));
        std::cout.flush();
        if (!std::cout) {
            throw DataError("cannot write to standard output");
        }
        return;
    }
    const OutputFormat format = chosen_format(options.format, false);
    write_file(options.output_path,
               [&](std::ostream &out) { write_report(out, output.report, format); });
}

} // namespace zeptrend
