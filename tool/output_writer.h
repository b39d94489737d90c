// Where a command's report and chart go: the report to standard output or to
// --output FILE in the --format asked for, the chart to --plot FILE.svg or
// FILE.png. Without --format the report is a text table when it goes to a
// terminal, JSON, CSV or a text table in a file named .json, .csv or .txt,
// and CSV otherwise (another file, or a pipe); a file whose extension names
// another program's format (.xlsx, .pdf, .png, ...) is refused unless
// --format names the format.
#ifndef ZEPTREND_OUTPUT_WRITER_H
#define ZEPTREND_OUTPUT_WRITER_H

#include "chart/chart_file.h"
#include "commands/commands.h"
#include "replaced_file.h"
#include "report/page_file.h"
#include "report_format.h"

#include <memory>

#include <optional>
#include <string>
#include <vector>

namespace zeptrend {

struct OutputOptions {
    std::string format;      // "table", "csv", "json", "records", or empty for the default
    std::string output_path; // empty: standard output
    std::string plot_path;   // empty: no chart
    std::string page_path;   // --report FILE.html, .svg or .png; empty: none
};

// A file that a command reads, and what it is to the command.
struct InputFile {
    std::string role; // "the store", "the CSV file"
    std::string path;
};

// The store at `path` and the files that SQLite keeps beside it.
std::vector<InputFile> store_files(const std::string &path);

// UsageError when --output, --plot or --report names one of the inputs, or
// two of them name the same file. Files are compared by identity (device and inode), so that
// links and other spellings of a path are caught; a file that does not exist
// yet, such as a store to be created, by its absolute path.
void refuse_outputs_over_inputs(const OutputOptions &options, const std::vector<InputFile> &inputs);

OutputFormat chosen_format(const std::string &requested, bool to_terminal);

// The format of the report written to the file at `path`.
OutputFormat chosen_file_format(const std::string &requested, const std::string &path);

// The report and the chart that a command's options ask for. The files of
// --output and --plot are created (beside their paths) before the command
// runs, so that a folder that cannot be written fails before an import
// stores anything, and replace what is at their paths only when written
// whole.
class OutputFiles {
public:
    // DataError when a file cannot be created, UsageError for a chart that
    // is neither SVG nor PNG and a page that is none of HTML, SVG and PNG.
    explicit OutputFiles(const OutputOptions &options);
    ~OutputFiles();
    OutputFiles(const OutputFiles &) = delete;
    OutputFiles &operator=(const OutputFiles &) = delete;

    // Writes both; DataError when one cannot be written.
    void deliver(const CommandOutput &output);

private:
    OutputOptions options_;
    std::unique_ptr<ReplacedFile> report_;
    std::unique_ptr<ReplacedFile> chart_;
    std::unique_ptr<ReplacedFile> page_;
};

} // namespace zeptrend

#endif
