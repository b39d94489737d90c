// The five commands of zeptrend. Each takes its parsed options, does its work
// through the library and returns what is to be written; failures are thrown
// as DataError, UsageError or Cancelled (tool_errors.h).
#ifndef ZEPTREND_COMMANDS_H
#define ZEPTREND_COMMANDS_H

#include "chart/svg_chart.h"
#include "input/csv_reader.h"
#include "input/measurement_table.h"
#include "report.h"
#include "spc/capability_analysis.h"
#include "spc/store_access.h"
#include "spc/trend_analysis.h"
#include "spc/trend_period.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zeptrend {

struct CommandOutput {
    Report report;
    std::optional<SvgChart> chart;   // for --plot
    std::optional<std::string> page; // for --report: an HTML page or an SVG sheet
    std::string stored_in;           // the store that the command has changed, if any
    // What came back short of the request, one sentence each: the tool
    // writes them to standard error, the Python module gives them as
    // warnings.
    std::vector<std::string> notes;
};

struct ImportOptions {
    std::string store_path;
    std::vector<std::string> csv_paths; // the store's own record format
    TableImportOptions table;           // a plain table, when table.table_path is set
    bool again = false;                 // import input whose bytes the store holds already
};

struct CopyOptions {
    std::string from; // store locators
    std::string to;
};

struct ListOptions {
    std::string store_path;
    bool imports = false; // the import log instead of the characteristics
    bool history = false; // every limit setting instead of the characteristics
};

struct SetOptions {
    std::string store_path;
    std::string characteristic; // name or id
    std::string from;           // a time stamp, "start", or empty: now
    std::optional<std::string> unit;
    std::optional<std::string> lower_limit; // a number, or "none" to remove it
    std::optional<std::string> upper_limit;
    std::optional<std::string> target;
};

struct ExportOptions {
    std::string store_path;
    std::string characteristic; // name or id; with records, empty for every one
    bool records = false;       // the store's record format instead of a plain table
};

// The largest number of trend elements or outline points a command asks for:
// the arrays are allocated before the library fills them.
inline constexpr int32_t largest_array = spc::largest_trend;

struct TrendOptions {
    std::string store_path;
    std::string characteristic; // name or id
    int32_t statistic_code = 0;
    int32_t first_start = 0;    // not used by the per-value statistics
    int32_t interval_width = 1; // not used by the per-value statistics
    int32_t interval_count = 0;
    spc::TimeWindow window;             // --every, --from, --to: intervals in time
    double capability_reference = 1.33; // reference level on charts of a capability index
    spc::ChartRequest chart;            // --chart, --rules, --limits-from, ...
    bool spec_lines = false;            // USL and LSL on charts of means too
    bool store_limits = false;          // keep the chart's limits with the characteristic
    spc::LimitOverrides overrides;      // --lsl, --usl, --target: limits not stored
};

// What --report writes: the study's HTML page, or its sheet as SVG or as
// PNG (the sheet's SVG rendered).
enum class PageFormat { html, svg, png };

struct CapabilityOptions {
    std::string store_path;
    spc::CapabilityRequest request;
    std::optional<PageFormat> page; // --report given
};

struct RegressOptions {
    std::string csv_path;
    CsvDialect dialect;
    std::string x_column;
    std::string y_column;
    std::vector<std::string> exclude_conditions; // COLUMN=VALUE
    bool with_residuals = false;
    bool with_chart = false;                 // --plot given: the chart holds every included point
    std::vector<std::string> missing_tokens; // --na, besides NA, NaN and the empty field
};

struct AutocorrelationOptions {
    std::string csv_path;
    CsvDialect dialect;
    std::string column;
    int32_t max_lag = 0;
    std::vector<std::string> missing_tokens; // --na
    bool drop_missing = false;               // leave missing values out instead of refusing
};

struct EllipseOptions {
    std::string csv_path;
    CsvDialect dialect;
    std::string x_column;
    std::string y_column;
    double confidence = 0.0;
    int32_t point_count = 0;
    std::optional<double> correlation;
    std::vector<std::string> missing_tokens; // --na
};

// Columns already read, from a CSV file by the tool or from arrays by the
// Python module; `source` names them in messages ("data.csv", "the input").
struct RegressColumns {
    std::string source;
    std::string x_name;
    std::string y_name;
    std::vector<double> x;
    std::vector<double> y;
    std::vector<int32_t> included; // per row, 1 or 0 if left out
    std::vector<int32_t> lines;    // per row, where it stands in the source
    std::int64_t missing = 0;      // rows the source left out for a missing value
    bool with_residuals = false;
    bool with_chart = false;
};

struct AutocorrelationColumn {
    std::string source;
    std::string name;
    std::vector<double> values;
    int32_t max_lag = 0;
    std::int64_t missing = 0;  // values the source left out as missing
    bool drop_missing = false; // NaN left out and counted rather than refused
};

struct EllipseColumns {
    std::string source;
    std::string x_name;
    std::string y_name;
    std::vector<double> x;
    std::vector<double> y;
    std::int64_t missing = 0; // pairs the source left out for a missing value
    double confidence = 0.0;
    int32_t point_count = 0;
    std::optional<double> correlation;
};

CommandOutput run_import(const ImportOptions &options);
// The plain table in the file `read_path`, named `name` in messages and in
// the store's import log, into the store at `store_path`, as run_import does
// with options.table; `again` imports a table whose bytes the log holds.
CommandOutput import_table(const std::string &store_path, const std::string &read_path,
                           const std::string &name, const TableImportOptions &table, bool again);
CommandOutput run_list(const ListOptions &options);
CommandOutput run_copy(const CopyOptions &options);
// The characteristics of a store with their counts, as an import reports them.
Table characteristic_table(const spc::OpenStore &store);
CommandOutput run_set(const SetOptions &options);

// The store's import log, and the limit settings of characteristic `id`
// (of every one for 0).
Table imports_table(const spc::OpenStore &store);
Table limit_history_table(const spc::OpenStore &store, std::int32_t characteristic_id);
// The control limits kept in the store, when there are any.
std::optional<Table> chart_limits_table(const spc::OpenStore &store);
CommandOutput run_export(const ExportOptions &options);
CommandOutput run_trend(const TrendOptions &options);
CommandOutput run_capability(const CapabilityOptions &options);
CommandOutput run_regress(const RegressOptions &options);
CommandOutput run_autocorrelation(const AutocorrelationOptions &options);
CommandOutput run_ellipse(const EllipseOptions &options);

// The same three on columns: a NaN is a missing value, left out and counted
// by the regression and the ellipse, refused by the autocorrelation unless
// drop_missing.
CommandOutput regress_columns(RegressColumns columns);
CommandOutput autocorrelation_column(const AutocorrelationColumn &column);
CommandOutput ellipse_columns(EllipseColumns columns);

} // namespace zeptrend

#endif
