#include "output_writer.h"

#include "chart/png_render.h"
#include "tool_errors.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <sstream>

#include <unistd.h>

namespace zeptrend {

namespace {

// The extension of the file name in `path`, lower case, without its dot;
// empty when there is none.
std::string extension_of(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return "";
    }
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Whether the extension of `path` names a format that programs other than
// this one write (spreadsheets, documents, charts, data files of other
// tools): a report written there would not be what its name says. Other
// extensions (.data, .out, ...) claim no format and get CSV.
bool names_another_format(const std::string &path)
{
    static const char *const others[] = {"xlsx", "xlsm", "xls",  "ods",  "odt",    "docx", "doc",
                                         "pdf",  "html", "htm",  "xml",  "tsv",    "tab",  "parquet",
                                         "feather", "rds", "rdata", "sav", "dta", "db", "sqlite",
                                         "svg",  "png",  "jpg",  "jpeg", "gif"};
    const std::string extension = extension_of(path);
    return std::find(std::begin(others), std::end(others), extension) != std::end(others);
}

bool same_file(const std::string &a, const std::string &b)
{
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

std::optional<PlotFormat> plot_format(const std::string &path)
{
    const std::string extension = extension_of(path);
    if (extension == "svg") {
        return PlotFormat::svg;
    }
    if (extension == "png") {
        return PlotFormat::png;
    }
    return std::nullopt;
}

std::string plot_format_refusal(const std::string &path)
{
    return "a chart is written as SVG or PNG, and " + path + " ends in neither .svg nor .png";
}

std::optional<PageFormat> page_format(const std::string &path)
{
    const std::string extension = extension_of(path);
    if (extension == "html" || extension == "htm") {
        return PageFormat::html;
    }
    if (extension == "svg") {
        return PageFormat::svg;
    }
    if (extension == "png") {
        return PageFormat::png;
    }
    return std::nullopt;
}

OutputFormat chosen_file_format(const std::string &requested, const std::string &path)
{
    if (!requested.empty()) {
        return chosen_format(requested, false);
    }
    const std::string extension = extension_of(path);
    if (extension == "json") {
        return OutputFormat::json;
    }
    if (extension == "txt") {
        return OutputFormat::table;
    }
    return OutputFormat::csv;
}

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
    return to_terminal ? OutputFormat::table : OutputFormat::csv;
}

OutputFiles::OutputFiles(const OutputOptions &options) : options_(options)
{
    if (options.format.empty() && names_another_format(options.output_path)) {
        throw UsageError("--output: a report is written as CSV (.csv or another name), JSON "
                         "(.json) or a text table (.txt), and " +
                         options.output_path +
                         " names another format; give --format to write one under that name");
    }
    if (!options.plot_path.empty()) {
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
    if (chart_ && output.chart) {
        std::ostream &out = chart_->stream();
        if (*plot_format(options_.plot_path) == PlotFormat::svg) {
            output.chart->write(out);
        } else {
            std::ostringstream svg;
            output.chart->write(svg);
            write_png(svg.str(), out);
        }
        chart_->put_in_place();
    }
    if (page_ && output.page) {
        if (*page_format(options_.page_path) == PageFormat::png) {
            // The sheet is three charts wide: drawn at its own size.
            write_png(*output.page, page_->stream(), 1.0);
        } else {
            page_->stream() << *output.page;
        }
        page_->put_in_place();
    }
    if (!report_) {
        write_report(std::cout, output.report,
                     chosen_format(options_.format, isatty(STDOUT_FILENO) == 1));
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
