/*
 * Decides where a command's results go and in which format, then writes them: the report to a file
 * or standard output, a chart and a page to files of their own. One check compares the output
 * paths with the files read and with one another. OutputFiles rejects unsuitable file names when
 * it is constructed and holds a ReplacedFile for each path given; deliver later fills these and
 * puts each in place once its content is written. Both steps work from the same stored options, so
 * deliver can rely on the constructor's checks.
 */
#include "output_writer.h"

#include "tool_errors.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include <unistd.h>

namespace zeptrend {

namespace {

// Whether the extension of `path` names a format that programs other than
// this one write (spreadsheets, documents, charts, data files of other
// tools): a report written there would not be what its name says. Other
// extensions (.data, .out, ...) claim no format and get CSV.
bool names_another_format(const std::string &path)
{
    static const char *const others[] = {
        "xlsx", "xlsm", "xls",    "ods", "odt",     "docx",    "doc",  "pdf",   "html",
        "htm",  "xml",  "tsv",    "tab", "parquet", "feather", "rds",  "rdata", "sav",
        "dta",  "db",   "sqlite", "svg", "png",     "jpg",     "jpeg", "gif"};
    const std::string extension = file_extension(path);
    return std::find(std::begin(others), std::end(others), extension) != std::end(others);
}

bool same_file(const std::string &a, const std::string &b)
{
    // equivalent recognises one file under two names, such as a link, but reports an error when a
    // path does not exist yet. The resolved paths are compared then, so that "out.csv" and
    // "./out.csv" still match before the file is created.
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error)) {
        return true;
    }
    const auto place = [](const std::string &path) {
        std::error_code ignored;
        const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ignored);
        return canonical.empty() ? std::filesystem::absolute(path, ignored).lexically_normal()
                                 : canonical;
    };
    return place(a) == place(b);
}

} // namespace

OutputFormat chosen_file_format(const std::string &requested, const std::string &path)
{
    // An explicit format wins over the extension: "csv" with a path ending in .json writes CSV.
    if (!requested.empty()) {
        return chosen_format(requested, false);
    }
    const std::string extension = file_extension(path);
    if (extension == "json") {
        return OutputFormat::json;
    }
    if (extension == "txt") {
        return OutputFormat::table;
    }
    return OutputFormat::csv;
}

// SQLite keeps these companion files beside the database under its name plus a suffix, so an
// output written over one of them could damage the store as well. The first string of each entry
// is the wording used in the refusal message.
std::vector<InputFile> store_files(const std::string &path)
{
    return {{"the store", path},
            {"the store's write-ahead log", path + "-wal"},
            {"the store's shared-memory index", path + "-shm"},
            {"the store's rollback journal", path + "-journal"}};
}

void refuse_outputs_over_inputs(const OutputOptions &options, const std::vector<InputFile> &inputs)
{
    const auto refuse_over = [](const char *option, const std::string &path,
                                const std::vector<InputFile> &files) {
        for (const auto &file : files) {
            if (!path.empty() && same_file(path, file.path)) {
                throw UsageError(std::string(option) + " " + path + " would overwrite " +
                                 file.role + " " + file.path + "; choose another file");
            }
        }
    };
    refuse_over("--output", options.output_path, inputs);
    // The list grows with each output, so a later one is checked against the inputs and the
    // outputs before it: the same path for --plot and --report is refused at the last call.
    std::vector<InputFile> before_plot = inputs;
    if (!options.output_path.empty()) {
        before_plot.push_back({"the report of --output", options.output_path});
    }
    refuse_over("--plot", options.plot_path, before_plot);
    if (!options.plot_path.empty()) {
        before_plot.push_back({"the chart of --plot", options.plot_path});
    }
    refuse_over("--report", options.page_path, before_plot);
}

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
    if (requested == "records") {
        return OutputFormat::records;
    }
    // Reached for an empty request and for any name not matched above.
    return to_terminal ? OutputFormat::table : OutputFormat::csv;
}

OutputFiles::OutputFiles(const OutputOptions &options) : options_(options)
{
    // Only the name is judged here, so giving --format lifts the refusal.
    if (options.format.empty() && names_another_format(options.output_path)) {
        throw UsageError("--output: a report is written as CSV (.csv or another name), JSON "
                         "(.json) or a text table (.txt), and " +
                         options.output_path +
                         " names another format; give --format to write one under that name");
    }
    if (!options.plot_path.empty()) {
        // deliver dereferences plot_format without a test, which holds only because a path without
        // a format is refused here. The same goes for page_format below.
        if (!plot_format(options.plot_path)) {
            throw UsageError(plot_format_refusal(options.plot_path));
        }
        chart_ = std::make_unique<ReplacedFile>(options.plot_path);
    }
    if (!options.output_path.empty()) {
        report_ = std::make_unique<ReplacedFile>(options.output_path);
    }
    if (!options.page_path.empty()) {
        if (!page_format(options.page_path)) {
            throw UsageError("--report writes a page as HTML, or a sheet as SVG or PNG, and " +
                             options.page_path + " ends in none of .html, .htm, .svg and .png");
        }
        page_ = std::make_unique<ReplacedFile>(options.page_path);
    }
}

OutputFiles::~OutputFiles() = default;

void OutputFiles::deliver(const CommandOutput &output)
{
    // A chart file is written only if the command produced a chart, and likewise for the page.
    // Both come before the report, so an exception from either leaves the report unwritten.
    if (chart_ && output.chart) {
        write_chart(chart_->stream(), *output.chart, *plot_format(options_.plot_path));
        chart_->put_in_place();
    }
    if (page_ && output.page) {
        write_page(page_->stream(), *output.page, *page_format(options_.page_path));
        page_->put_in_place();
    }
    if (!report_) {
        write_report(std::cout, output.report,
                     chosen_format(options_.format, isatty(STDOUT_FILENO) == 1));
        // Flushing first makes a failed write, such as to a full disk, show in the stream state
        // while it can still be reported.
        std::cout.flush();
        if (!std::cout) {
            throw DataError("cannot write to standard output");
        }
        return;
    }
    write_report(report_->stream(), output.report,
                 chosen_file_format(options_.format, options_.output_path));
    report_->put_in_place();
}

} // namespace zeptrend
