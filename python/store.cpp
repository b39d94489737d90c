/*
 * Gives Python a Store class over the tool's commands. A call first turns its keywords into the
 * command's options with the interpreter's lock held, then runs the command through without_lock,
 * and last builds Python objects from the report that came back. No Python object may be touched
 * while the lock is released, so paths, times and rules become C++ values beforehand. A Store
 * holds only its locator, and no open connection passes from one call to the next. Bad keywords
 * are refused before the command starts.
 */
#include "store.h"

#include "python_errors.h"
#include "report_objects.h"

#include "chart/chart_file.h"
#include "commands/commands.h"
#include "replaced_file.h"
#include "report/page_file.h"
#include "spc/capability_study.h"
#include "spc/run_rules.h"
#include "spc/statistic_names.h"
#include "tool_errors.h"

#include <pybind11/stl.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include <stdlib.h>
#include <unistd.h>

namespace py = pybind11;
using namespace pybind11::literals;

namespace zeptrend::python {

namespace {

struct Store {
    std::string locator;
};

std::string text_of(py::handle path)
{
    // os.fspath takes a string or a path object and raises TypeError for anything else, None
    // included, so callers with an optional path test for None first.
    return py::str(py::module_::import("os").attr("fspath")(path));
}

// A time as the tool reads it: text as it stands, a datetime, date or
// pandas Timestamp in ISO 8601 (with its offset when it has one).
std::string time_text(py::handle time)
{
    // Text is not checked here; whether it is a time is left to the code that reads the option.
    if (py::isinstance<py::str>(time)) {
        return py::str(time);
    }
    if (py::hasattr(time, "isoformat")) {
        return py::str(time.attr("isoformat")());
    }
    throw py::value_error("a time is a string, a datetime, a date or a pandas Timestamp");
}

// The DataFrame as the CSV text that the tool's table import reads: times
// in ISO 8601 (those with a time zone in UTC), missing values as empty
// fields, numbers in the shortest form that reads back exactly.
std::string csv_text_of(py::object frame, const std::string &time_column)
{
    // The CSV is written without the index, so an index that holds the times must become a column
    // first. That happens only when no column has the name already and the index bears it;
    // otherwise the frame goes on unchanged.
    const py::list columns = frame.attr("columns").attr("tolist")();
    const py::object index_name = frame.attr("index").attr("name");
    if (!time_column.empty() && !columns.contains(time_column) && !index_name.is_none() &&
        std::string(py::str(index_name)) == time_column) {
        frame = frame.attr("reset_index")();
    }
    const py::object zoned = frame.attr("select_dtypes")("include"_a = "datetimetz");
    for (const auto &column : zoned.attr("columns")) {
        // tz_convert comes before tz_localize: it moves the clock time to UTC, and only then is
        // the zone dropped, so 10:00+02:00 becomes 08:00. The other order would lose the offset.
        // assign returns a new frame, so the caller's DataFrame keeps its column.
        frame = frame.attr("assign")(
            **py::dict(py::arg(py::str(column).cast<std::string>().c_str()) =
                           frame[column].attr("dt").attr("tz_convert")("UTC").attr("dt").attr(
                               "tz_localize")(py::none())));
    }
    // The format writes no offset, which is why the columns with a time zone had to be in UTC by
    // now.
    return py::str(frame.attr("to_csv")("index"_a = false, "date_format"_a = "%Y-%m-%dT%H:%M:%S"));
}

template <typename T>
void set_if(std::optional<T> &target, const std::optional<T> &value)
{
    // A keyword that was not given leaves the target as it was, so a default set there survives.
    if (value) {
        target = value;
    }
}

// Filled by position from the braces in define_store. The first ten members have one type, so
// exchanging two of them here without doing so there still compiles and sends the values to the
// wrong options.
struct ImportKeywords {
    std::optional<std::string> time, characteristic_column, value_column, subgroup, subgroup_every,
        inspection_size, key_unit, key_origin, unit, delimiter;
    std::optional<std::vector<std::string>> values, na;
    std::optional<std::int32_t> subgroup_size;
    std::optional<double> lower_limit, upper_limit, target;
    // None or a path; it is a Python object and has to be turned into text while the lock is held.
    py::object characteristics;
    bool decimal_comma = false;
    bool again = false;
};

TableImportOptions import_options(const ImportKeywords &k)
{
    // For most text options an empty string stands for a keyword that was not given; key_unit and
    // key_origin fall back to the defaults of TableImportOptions instead.
    TableImportOptions options;
    options.time_column = k.time.value_or("");
    options.value_columns = k.values.value_or(std::vector<std::string>{});
    options.characteristic_column = k.characteristic_column.value_or("");
    options.value_column = k.value_column.value_or("");
    options.subgroup_column = k.subgroup.value_or("");
    if (k.subgroup_size) {
        // Checked only when given: without the keyword the option keeps its default.
        if (*k.subgroup_size < 1) {
            throw py::value_error("subgroup_size must be 1 or more");
        }
        options.subgroup_size = *k.subgroup_size;
    }
    options.subgroup_every = k.subgroup_every.value_or("");
    options.inspection_size_column = k.inspection_size.value_or("");
    options.key_unit = k.key_unit.value_or(options.key_unit);
    options.key_origin = k.key_origin.value_or(options.key_origin);
    set_if(options.settings.unit, k.unit);
    set_if(options.settings.lower_limit, k.lower_limit);
    set_if(options.settings.upper_limit, k.upper_limit);
    set_if(options.settings.target, k.target);
    if (!k.characteristics.is_none()) {
        options.characteristics_path = text_of(k.characteristics);
    }
    options.missing_tokens = k.na.value_or(std::vector<std::string>{});
    if (k.delimiter) {
        // Counts bytes of UTF-8, so an empty string is refused and so is a single character
        // outside ASCII, which takes two bytes or more.
        if (k.delimiter->size() != 1) {
            throw py::value_error("delimiter is one character: ',', ';' or a tab");
        }
        options.dialect.delimiter = k.delimiter->front();
    }
    options.dialect.decimal_comma = k.decimal_comma;
    return options;
}

// A DataFrame's CSV text in a file of its own while the tool's import reads
// it: the import reads its table by path, and twice (its rows, then its
// digest for the store's import log).
class TableFile {
public:
    explicit TableFile(const std::string &text)
    {
        // mkstemp overwrites the six X's in place with a name that is not in use, so path_ must be
        // a writable string and holds the real path only after the call.
        path_ = (std::filesystem::temp_directory_path() / "zeptrend-frame-XXXXXX").string();
        const int descriptor = mkstemp(path_.data());
        if (descriptor < 0) {
            throw py::value_error("cannot keep the DataFrame in a temporary file");
        }
        // Only the name is needed from here on: the file exists and stays reserved while the
        // stream opens it again by its path.
        close(descriptor);
        std::ofstream file(path_, std::ios::binary | std::ios::trunc);
        // The flush belongs to the test: without it a full disk might show only when the stream
        // closes, where nobody would see the failure, and the import would read a table cut short.
        if (!file.write(text.data(), static_cast<std::streamsize>(text.size())).flush()) {
            throw py::value_error("cannot keep the DataFrame in the temporary file " + path_);
        }
    }
    // Each object owns its file; a copy would remove it while the other still needs it.
    TableFile(const TableFile &) = delete;
    TableFile &operator=(const TableFile &) = delete;
    ~TableFile()
    {
        // The overload with an error code does not throw, as a destructor must not. A file that
        // cannot be removed is left without a word.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }

    const std::string &path() const { return path_; }

private:
    std::string path_;
};

py::object import_table(const Store &store, py::object table, const ImportKeywords &keywords)
{
    TableImportOptions options = import_options(keywords);
    // Declared outside the branch so that the temporary file lives until the function returns;
    // inside it, the file would be gone before the import reads it.
    std::optional<TableFile> frame;
    std::string read_path;
    std::string name;
    // Recognises a DataFrame by what it offers, without importing pandas. A Series has to_csv but
    // no columns, so it goes to the other branch, where os.fspath refuses it.
    if (py::hasattr(table, "to_csv") && py::hasattr(table, "columns")) {
        // Must come before the delimiter is set below; a delimiter of 0 means here that none was
        // given.
        if (options.dialect.delimiter != 0 || options.dialect.decimal_comma) {
            throw py::value_error("delimiter and decimal_comma are for CSV files, not DataFrames");
        }
        // The character that to_csv writes between fields by default.
        options.dialect.delimiter = ',';
        frame.emplace(csv_text_of(table, options.time_column));
        read_path = frame->path();
        // Stands in for the temporary path, whose random name would tell the caller nothing.
        name = "the DataFrame";
    } else {
        read_path = text_of(table);
        name = csv_source_name(read_path);
    }
    const CommandOutput output = without_lock([&] {
        // The qualified name is needed: the plain one would find the function of the same name in
        // this namespace.
        return zeptrend::import_table(store.locator, read_path, name, options, keywords.again);
    });
    return report_object(output.report, "ImportReport");
}

py::object characteristics(const Store &store)
{
    const CommandOutput output = without_lock([&] { return run_list({store.locator}); });
    // The name has to match the one that run_list gives its table, since table_named returns
    // nullptr for any other.
    return frame_of(*table_named(output.report, "characteristics"));
}

py::object export_values(const Store &store, const std::string &characteristic)
{
    const CommandOutput output = without_lock([&] {
        // The characteristic is passed on as text, whether it is a name or an id; the command
        // finds out which.
        return run_export({store.locator, characteristic});
    });
    return frame_of(*table_named(output.report, "values"));
}

// Called while the lock is released, so it must not use Python objects. It throws the tool's
// UsageError, which the translator turns into a ValueError once the lock is held again.
void write_chart_file(const SvgChart &chart, const std::string &path)
{
    const std::optional<PlotFormat> format = plot_format(path);
    if (!format) {
        throw UsageError(plot_format_refusal(path));
    }
    ReplacedFile file(path);
    write_chart(file.stream(), chart, *format);
    // Comes last, so that it is not reached when drawing the chart throws.
    file.put_in_place();
}

// "we", "nelson", "1,2,5" or a list of rule numbers.
std::string rules_text(py::handle rules)
{
    // Must be tested first: a string can be iterated too, and would be taken apart into its
    // characters below.
    if (py::isinstance<py::str>(rules)) {
        return py::str(rules);
    }
    std::string text;
    for (const auto &rule : rules) {
        // The comma goes before every number but the first, so the list [1, 2, 5] gives "1,2,5".
        // An empty list gives an empty string.
        text += (text.empty() ? "" : ",");
        text += std::to_string(rule.cast<long>());
    }
    return text;
}

// Filled by position from define_store, like ImportKeywords. The four numbers for EWMA and CUSUM
// stand side by side with one type, so their order must be the same in both places.
struct TrendKeywords {
    py::object every, start, end;
    std::optional<std::int32_t> first_key, width, intervals;
    std::optional<std::string> chart;
    py::object rules;
    py::object limits_from, limits_to;
    double ewma_lambda, ewma_l, cusum_k, cusum_h;
    bool spec_lines;
    double capability_reference;
    py::object plot;
};

// The intervals as zeptrend trend's options give them, with its checks.
void set_intervals(TrendOptions &options, const TrendKeywords &k)
{
    // Needs options.statistic_code, which trend_options sets before it calls this function.
    const char *name = spc::statistic_of_code(options.statistic_code).name;
    if (k.intervals) {
        // Holds for each way of giving intervals, so it is tested before they part below; it keeps
        // the number from 1 to largest_array.
        if (*k.intervals < 1 || *k.intervals > largest_array) {
            throw py::value_error("intervals must be from 1 to " + std::to_string(largest_array));
        }
        options.interval_count = *k.intervals;
    }
    // Statistics whose elements are values or subgroups need only the greatest number of elements.
    // They return here, before the rules for keys and times, which would ask for a width.
    if (spc::is_per_value_statistic(options.statistic_code)) {
        if (!k.intervals) {
            throw py::value_error("intervals (the most elements of " + std::string(name) +
                                  ") is needed");
        }
        if (!k.every.is_none()) {
            throw py::value_error(std::string(name) +
                                  " has no intervals; intervals is its most elements");
        }
        return;
    }
    if (!k.every.is_none()) {
        if (k.start.is_none()) {
            throw py::value_error("every needs start, the first interval's start");
        }
        // Time and keys are two ways to give the same intervals, so a mixture is refused and
        // neither silently wins.
        if (k.first_key || k.width) {
            throw py::value_error("every and start give the intervals in time; first_key and "
                                  "width give them in keys");
        }
        // Either one alone fixes the end. Both may be missing, and then the window's end stays
        // empty.
        if (!k.end.is_none() && k.intervals) {
            throw py::value_error("end and intervals both say where the trend ends; give one");
        }
        options.window.every = py::str(k.every);
        options.window.from = time_text(k.start);
        // An empty string says that no end was given.
        options.window.to = k.end.is_none() ? "" : time_text(k.end);
        return;
    }
    // In keys nothing is filled in from the data, so all three are required: first_key 0, width 10
    // and intervals 3 ask for intervals that start at 0, 10 and 20.
    if (!k.first_key || !k.width || !k.intervals) {
        throw py::value_error(std::string("first_key, width and intervals are needed for the "
                                          "statistic ") +
                              name + ", unless every and start give the intervals in time");
    }
    if (*k.width < 1) {
        throw py::value_error("width must be 1 or more");
    }
    options.first_start = *k.first_key;
    options.interval_width = *k.width;
}

std::string limit_text(py::handle limit)
{
    // A Python integer is an element number and anything else a time. Text passes through
    // time_text unchanged, so 25 and "25" give the same option.
    return py::isinstance<py::int_>(limit) ? std::to_string(limit.cast<long>()) : time_text(limit);
}

TrendOptions trend_options(const Store &store, const std::string &characteristic,
                           const std::string &statistic, const TrendKeywords &k)
{
    TrendOptions options;
    options.store_path = store.locator;
    options.characteristic = characteristic;
    const std::optional<std::int32_t> code = spc::statistic_code_named(statistic);
    if (!code) {
        throw py::value_error("unknown statistic \"" + statistic + "\"; the statistics are " +
                              spc::statistic_name_list());
    }
    options.statistic_code = *code;
    // Must follow the statistic code, which decides whether there are intervals at all.
    set_intervals(options, k);
    if (k.chart) {
        options.chart.kind = spc::chart_kind_named(*k.chart);
    }
    // Without the keyword the chart options keep their own rules; None is not the same as an empty
    // list, which is passed on as empty text.
    if (!k.rules.is_none()) {
        options.chart.rules = spc::rule_set_named(rules_text(k.rules));
    }
    // An empty string marks a baseline limit that was not given.
    options.chart.limits_from = k.limits_from.is_none() ? "" : limit_text(k.limits_from);
    options.chart.limits_to = k.limits_to.is_none() ? "" : limit_text(k.limits_to);
    options.chart.ewma_lambda = k.ewma_lambda;
    options.chart.ewma_width = k.ewma_l;
    options.chart.cusum_k = k.cusum_k;
    options.chart.cusum_h = k.cusum_h;
    options.spec_lines = k.spec_lines;
    options.capability_reference = k.capability_reference;
    return options;
}

// The elements as a DataFrame indexed by time where they have one: the
// interval's start, or the value's subgroup time stamp.
py::object elements_frame(const Table &elements)
{
    py::object frame = frame_of(elements);
    const py::object pandas = py::module_::import("pandas");
    const py::list columns = frame.attr("columns").attr("tolist")();
    // frame_of delivers the times as text. A trend in keys may have none of these columns, so each
    // is looked for before it is converted.
    for (const char *time : {"start_time", "end_time", "recorded_at"}) {
        if (columns.contains(time)) {
            frame[time] = pandas.attr("to_datetime")(frame[time]);
        }
    }
    // The first name found wins, so the order is the preference: a frame with both start_time and
    // element is indexed by start_time. The conversion above has to come first for the index to
    // hold times and not text.
    for (const char *index : {"start_time", "recorded_at", "element"}) {
        if (columns.contains(index)) {
            return frame.attr("set_index")(index);
        }
    }
    return frame;
}

// The notes of a command as Python warnings.
void warn_of(const std::vector<std::string> &notes)
{
    const py::object warn = py::module_::import("warnings").attr("warn");
    for (const std::string &note : notes) {
        // When the caller's filters turn warnings into errors, the first note raises here and the
        // remaining ones are not given.
        warn(note, "stacklevel"_a = 2);
    }
}

py::object trend(const Store &store, const std::string &characteristic,
                 const std::string &statistic, const TrendKeywords &keywords)
{
    // Reads the keywords' Python objects, so it has to stay outside without_lock.
    const TrendOptions options = trend_options(store, characteristic, statistic, keywords);
    const std::string plot = keywords.plot.is_none() ? "" : text_of(keywords.plot);
    // Tested before the trend runs, so that a wrong file ending does not cost a long analysis
    // first.
    if (!plot.empty() && !plot_format(plot)) {
        throw py::value_error(plot_format_refusal(plot));
    }
    const CommandOutput output = without_lock([&] {
        CommandOutput out = run_trend(options);
        // The chart is drawn in the same step without the lock, so other Python threads go on
        // during that too. A trend that comes back without a chart writes no file.
        if (!plot.empty() && out.chart) {
            write_chart_file(*out.chart, plot);
        }
        return out;
    });
    // By now the plot has been written, so a warning raised as an error loses the returned frame
    // but not the file.
    warn_of(output.notes);
    py::object frame = elements_frame(*table_named(output.report, "elements"));
    // Set on the finished frame, because set_index in elements_frame returns a new one.
    frame.attr("attrs")["summary"] = table_object(*table_named(output.report, "summary"));
    return frame;
}

// Filled by position from define_store; first_key, width and intervals share one type, so their
// order must match there.
struct CapabilityKeywords {
    py::object start, end;
    std::optional<std::int32_t> first_key, width, intervals;
    std::optional<std::string> sigma;
    double confidence;
    py::object report;
};

spc::CapabilityRequest capability_request(const std::string &characteristic,
                                          const CapabilityKeywords &k)
{
    spc::CapabilityRequest request;
    request.characteristic = characteristic;
    // One of the three is enough to mean keys, and then all must be there: width alone is refused
    // and not ignored.
    const bool in_keys = k.first_key || k.width || k.intervals;
    if (in_keys && (!k.first_key || !k.width || !k.intervals)) {
        throw py::value_error("first_key, width and intervals give the subgroups in keys together");
    }
    if (in_keys && !k.start.is_none()) {
        throw py::value_error("start gives the subgroups in time, first_key in keys; give one");
    }
    // Reached with keys as well, so an end given beside them is refused here, since start cannot
    // be there then.
    if (!k.end.is_none() && k.start.is_none()) {
        throw py::value_error("end needs start");
    }
    if (in_keys) {
        if (*k.width < 1 || *k.intervals < 1) {
            throw py::value_error("width and intervals must be 1 or more");
        }
        request.first_start = *k.first_key;
        request.interval_width = *k.width;
        request.interval_count = *k.intervals;
    }
    // Both empty and no keys given leaves the request without bounds of any kind.
    request.from = k.start.is_none() ? "" : time_text(k.start);
    request.to = k.end.is_none() ? "" : time_text(k.end);
    if (k.sigma) {
        request.sigma = spc::within_sigma_named(*k.sigma);
        // within_sigma_named gives an empty result for a name it does not know. Without the
        // keyword request.sigma is left alone, and the study chooses the method.
        if (!request.sigma) {
            throw py::value_error("sigma is pooled, range, sd or mr, not \"" + *k.sigma + "\"");
        }
    }
    // As the tool takes it: a fraction below 1, a percentage from 1 on.
    if (!(k.confidence > 0.0 && k.confidence < 100.0)) {
        // The test is written as a negated range so that NaN, which fails both comparisons, is
        // refused too.
        throw py::value_error("confidence is a fraction above 0 and below 1 (0.95) or a "
                              "percentage below 100 (95)");
    }
    // The study takes a fraction: 0.95 stays as it is and 95 becomes 0.95. Exactly 1 counts as a
    // percentage and gives 0.01.
    request.confidence = k.confidence < 1.0 ? k.confidence : k.confidence / 100.0;
    return request;
}

py::object capability(const Store &store, const std::string &characteristic,
                      const CapabilityKeywords &keywords)
{
    const std::string page_path = keywords.report.is_none() ? "" : text_of(keywords.report);
    CapabilityOptions options{store.locator, capability_request(characteristic, keywords),
                              std::nullopt};
    if (!page_path.empty()) {
        // Found before the study runs, so that an ending which names no page format is refused at
        // once.
        options.page = page_format(page_path);
        if (!options.page) {
            throw py::value_error("report= writes a page as HTML, or a sheet as SVG or PNG, and " +
                                  page_path + " ends in none of .html, .htm, .svg and .png");
        }
    }
    const CommandOutput output = without_lock([&] {
        CommandOutput out = run_capability(options);
        if (out.page) {
            // Written in the same step as the study, without the lock, from C++ values only;
            // put_in_place is not reached when writing the page throws.
            ReplacedFile page(page_path);
            write_page(page.stream(), *out.page, *options.page);
            page.put_in_place();
        }
        return out;
    });
    warn_of(output.notes);
    // The report's tables become the fields of one dataclass; the name given here is the one
    // Python shows.
    return report_object(output.report, "CapabilityStudy");
}

} // namespace

void define_store(py::module_ &module)
{
    // pybind11 pairs the names after each function with its parameters by position, so a keyword
    // added to one list needs its place in the other. What follows kw_only can be passed by name
    // alone, so Python callers do not depend on that order.
    py::class_<Store>(module, "Store", R"(A process store: a SQLite file's path or a PostgreSQL URI.

Nothing is opened until a method needs the store; import_table creates a
SQLite store that is not there yet.)")
        .def(py::init([](py::object locator) { return Store{text_of(locator)}; }), "locator"_a)
        .def_property_readonly("locator", [](const Store &store) { return store.locator; })
        .def("__repr__",
             [](const Store &store) {
                 // Python's own repr quotes the locator and escapes what needs it, such as a
                 // backslash in a path.
                 return "zeptrend.Store(" + std::string(py::repr(py::str(store.locator))) + ")";
             })
        .def(
            "import_table",
            [](const Store &store, py::object table, std::optional<std::string> time,
               std::optional<std::vector<std::string>> values,
               std::optional<std::string> characteristic_column,
               std::optional<std::string> value_column, std::optional<std::string> subgroup,
               std::optional<std::int32_t> subgroup_size, std::optional<std::string> subgroup_every,
               std::optional<std::string> inspection_size, std::optional<std::string> key_unit,
               std::optional<std::string> key_origin, std::optional<std::string> unit,
               std::optional<double> lower_limit, std::optional<double> upper_limit,
               std::optional<double> target, py::object characteristics,
               std::optional<std::vector<std::string>> na, std::optional<std::string> delimiter,
               bool decimal_comma, bool again) {
                // The braces follow the order of ImportKeywords, not that of the parameters above:
                // values comes second there but eleventh here.
                return import_table(store, std::move(table),
                                    {time, characteristic_column, value_column, subgroup,
                                     subgroup_every, inspection_size, key_unit, key_origin, unit,
                                     delimiter, values, na, subgroup_size, lower_limit, upper_limit,
                                     target, std::move(characteristics), decimal_comma, again});
            },
            "table"_a, py::kw_only(), "time"_a = py::none(), "values"_a = py::none(),
            "characteristic_column"_a = py::none(), "value_column"_a = py::none(),
            "subgroup"_a = py::none(), "subgroup_size"_a = py::none(),
            "subgroup_every"_a = py::none(), "inspection_size"_a = py::none(),
            "key_unit"_a = py::none(), "key_origin"_a = py::none(), "unit"_a = py::none(),
            "lower_limit"_a = py::none(), "upper_limit"_a = py::none(), "target"_a = py::none(),
            "characteristics"_a = py::none(), "na"_a = py::none(), "delimiter"_a = py::none(),
            "decimal_comma"_a = false, "again"_a = false,
            R"(Imports a plain table of measurements, as zeptrend import --table does.

table: a pandas DataFrame or the path of a CSV file. The keywords are the
tool's options in snake case: time (column of the time stamps, also the
DataFrame's index by name), values (the value columns), or
characteristic_column and value_column (the long form); subgroup (a column of
labels), subgroup_size (N consecutive rows) or subgroup_every ("1h");
inspection_size (a column of each subgroup's inspection size); key_unit,
key_origin; unit, lower_limit, upper_limit, target; characteristics (a CSV of
settings per characteristic); na (further missing-value tokens); delimiter
and decimal_comma (CSV files only); again (import a table whose bytes the
store's import log holds already, which is refused otherwise). Returns the import's report (import,
imported, characteristics). ValueError for a table that cannot be read,
StoreError for what the store refuses.)")
        .def("characteristics", &characteristics,
             "Every characteristic of the store, as zeptrend list: a DataFrame of its columns.")
        .def("export", &export_values, "characteristic"_a,
             "The stored values of one characteristic (name or id), as zeptrend export: a "
             "DataFrame of time, subgroup, the values and key.")
        .def(
            "trend",
            [](const Store &store, const std::string &characteristic, const std::string &statistic,
               py::object every, py::object start, py::object end,
               std::optional<std::int32_t> first_key, std::optional<std::int32_t> width,
               std::optional<std::int32_t> intervals, std::optional<std::string> chart,
               py::object rules, py::object limits_from, py::object limits_to, double ewma_lambda,
               double ewma_l, double cusum_k, double cusum_h, bool spec_lines,
               double capability_reference, py::object plot) {
                // Follows the member order of TrendKeywords, which is also the order of the
                // parameters.
                return trend(store, characteristic, statistic,
                             {std::move(every), std::move(start), std::move(end), first_key, width,
                              intervals, chart, std::move(rules), std::move(limits_from),
                              std::move(limits_to), ewma_lambda, ewma_l, cusum_k, cusum_h,
                              spec_lines, capability_reference, std::move(plot)});
            },
            "characteristic"_a, "statistic"_a, py::kw_only(), "every"_a = py::none(),
            "start"_a = py::none(), "end"_a = py::none(), "first_key"_a = py::none(),
            "width"_a = py::none(), "intervals"_a = py::none(), "chart"_a = py::none(),
            "rules"_a = py::none(), "limits_from"_a = py::none(), "limits_to"_a = py::none(),
            "ewma_lambda"_a = 0.2, "ewma_l"_a = 3.0, "cusum_k"_a = 0.5, "cusum_h"_a = 5.0,
            "spec_lines"_a = false, "capability_reference"_a = 1.33, "plot"_a = py::none(),
            R"(A trend of one statistic of a characteristic, as zeptrend trend.

statistic: a name or code (mean, sd, cpk, individuals, ...). The intervals:
in time with every ("1h", "1d", "1w", "1mo") from start to end (or as far as
the stored data reach, or intervals of them), or in keys with first_key,
width and intervals; individuals and subgroup-means take intervals, their
most elements. chart ("xbar-r", "xbar-s", "i-mr", "p", "np", "c", "u", "ewma",
"cusum"), rules ("we", "nelson", "1,2,5" or a list of numbers), limits_from
and limits_to (a baseline: element numbers or times), ewma_lambda, ewma_l,
cusum_k, cusum_h, spec_lines and capability_reference as the tool's options;
plot: a .svg or .png file for the tool's chart.

Returns a DataFrame of the elements with the tool's columns (element,
start, end, count, result, cl, lcl, ucl, signals, ...), indexed by the
intervals' start times (or the values' time stamps) where the keys count
time; its attrs["summary"] holds the summary. Notes on what came back short
of the request are given as warnings. Ctrl-C stops a long trend and raises
KeyboardInterrupt. ValueError for a request that cannot be met, StoreError
for a store that cannot be read.)")
        .def(
            "capability",
            [](const Store &store, const std::string &characteristic, py::object start,
               py::object end, std::optional<std::int32_t> first_key,
               std::optional<std::int32_t> width, std::optional<std::int32_t> intervals,
               std::optional<std::string> sigma, double confidence, py::object report) {
                // Follows the member order of CapabilityKeywords; confidence is passed as given,
                // and capability_request checks and scales it.
                return capability(store, characteristic,
                                  {std::move(start), std::move(end), first_key, width, intervals,
                                   sigma, confidence, std::move(report)});
            },
            "characteristic"_a, py::kw_only(), "start"_a = py::none(), "end"_a = py::none(),
            "first_key"_a = py::none(), "width"_a = py::none(), "intervals"_a = py::none(),
            "sigma"_a = py::none(), "confidence"_a = 0.95, "report"_a = py::none(),
            R"(A capability study of one characteristic, as zeptrend capability.

The subgroups: every one by default, from start (to end) in time, or
intervals of width keys from first_key. sigma: pooled (the default), range,
sd or mr (the default for single values); confidence: of the intervals, a
fraction (or a percentage). report: an .html file for the study's page of six
panels. Returns a CapabilityStudy with the fields of zeptrend capability
--format json: n, mean, sigma_within, sigma_overall, ..., cp to ppl each with
value, lower and upper, ppm (expected_within, expected_overall, observed: each
below, above, total) and anderson_darling (a2, p_value).)");
}

} // namespace zeptrend::python
