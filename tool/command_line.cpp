/*
 * Turns argv into one run of a command and an exit code. One CommandLine object holds the CLI11
 * parser and the option structs its options write into; parsing fills them and leaves a function
 * in run. run_command_line looks for a mistyped command or option name, parses, compares the
 * outputs with the files the command reads, calls run and delivers its CommandOutput. Checks that
 * span several options sit in the commands' callbacks, which CLI11 calls after the options are
 * read and checked singly. Failures travel as exceptions to the final handlers, where their type
 * picks the exit code.
 */
#include "command_line.h"

#include "commands/commands.h"
#include "csv_record.h"
#include "name_suggestion.h"
#include "output_writer.h"
#include "safe_text.h"
#include "setting_arguments.h"
#include "spc/chart_analysis.h"
#include "spc/run_rules.h"
#include "spc/spc_errors.h"
#include "spc/statistic_names.h"
#include "tool_errors.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>

namespace zeptrend {

using spc::is_per_value_statistic;
using spc::statistic_code_named;
using spc::statistic_name_list;
using spc::statistic_names;
using spc::statistic_of_code;

namespace {

// The macro has to be a string literal: the compiler joins it to the name as an adjacent literal.
constexpr const char *tool_version = "zeptrend " ZEPTREND_VERSION;

// Shown under the top-level help with its line breaks as written. Scripts depend on the exit codes
// listed, so they have to agree with exit_code_of and the handlers of run_command_line.
const char *general_footer =
    R"(Exit codes: 0 success, 1 bad data or a computation that cannot be made,
2 bad usage, 130 cancelled with Ctrl-C.
Output: --format table (the default on a terminal), csv (the default otherwise)
or json; --output FILE writes the report there (JSON for FILE.json, a table
for FILE.txt, CSV otherwise, unless --format says), --plot FILE.svg or
FILE.png a chart.
Run "zeptrend COMMAND --help" for a command's options and examples.
)";

// --format, --output and, with_plot, --plot; export's --format also takes
// the store's record format (with_records).
void add_output_options(CLI::App &command, OutputOptions &output, bool with_plot,
                        bool with_records = false)
{
    // The names that the check accepts and the help text grow in the same branch, so a command
    // that does not offer "records" refuses it while parsing. Export is the one caller that passes
    // with_records.
    std::vector<std::string> formats{"table", "csv", "json"};
    std::string format_help = "table, csv or json";
    if (with_records) {
        formats.emplace_back("records");
        format_help = "table, csv, json, or records: the store's record format, which "
                      "import reads back into a copy of the store";
    }
    // Without --format the member keeps the value that OutputOptions starts with; the default
    // named in the help is not set here.
    command
        .add_option("--format", output.format,
                    format_help + " (default: table on a terminal, csv otherwise)")
        ->check(CLI::IsMember(formats));
    command
        .add_option("--output", output.output_path,
                    "write the report to FILE (without --format: JSON for .json, a table for "
                    ".txt, CSV otherwise)")
        ->type_name("FILE");
    if (with_plot) {
        command.add_option("--plot", output.plot_path, "write a chart to FILE, as SVG or PNG")
            ->type_name("FILE.svg|FILE.png")
            ->check(CLI::Validator(
                [](const std::string &path) {
                    // CLI11 takes an empty string from a validator as acceptance and other text as
                    // the message of the refusal. A path for which plot_format finds no format
                    // thus fails during the parse, before data are read or computed.
                    return plot_format(path) ? std::string() : plot_format_refusal(path);
                },
                ""));
    }
}

// The process store that import, list, export and trend work on.
void add_store_option(CLI::App &command, std::string &store_path)
{
    // CLI11 itself reports a missing --store, so the run functions of the commands that call this
    // can rely on having been given one. Copy works on two stores and names them with --from and
    // --to instead.
    command.add_option("--store", store_path, "the store file")->required()->type_name("FILE.db");
}

// The field delimiter that --delimiter names: ',', ';', or a tab by name or
// as itself.
std::optional<char> delimiter_named(const std::string &name)
{
    // The whole name is compared, not its first character, so that ",," and ";x" are refused;
    // name[0] is reached just when the name is one character long.
    if (name == "," || name == ";") {
        return name[0];
    }
    // Other names, the empty one among them, give nullopt: "|" does, and add_dialect_options then
    // refuses it.
    return name == "tab" || name == "\t" ? std::optional('\t') : std::nullopt;
}

// How a CSV file separates its fields and writes its numbers, for every
// command that reads one.
std::vector<CLI::Option *> add_dialect_options(CLI::App &command, CsvDialect &dialect)
{
    // Both options are returned so that the caller can tie them to others, as import does with
    // --table. The dereference in the callback rests on the check chained below it: CLI11
    // validates an option's text before it hands it on. The dialect is held by reference and has
    // to outlive the parse.
    auto *delimiter =
        command
            .add_option_function<std::string>(
                "--delimiter",
                [&dialect](const std::string &name) { dialect.delimiter = *delimiter_named(name); },
                "',', ';' or tab between fields (default: the one the header row uses)")
            ->type_name("CHAR")
            ->check(CLI::Validator(
                [](const std::string &name) {
                    // The check asks the same function that the callback converts with, so a name
                    // that passes here has a character there.
                    return delimiter_named(name)
                               ? std::string()
                               : "fields are separated by ',', ';' or tab; \"" +
                                     zep_text::excerpt(name) + "\" is none of them";
                },
                "{,,;,tab}"));
    // Whether the separator fits a decimal comma cannot be settled during the parse, since without
    // --delimiter it comes from the header row. With ',' between fields, 1,5 would read as the two
    // fields 1 and 5.
    auto *decimal_comma = command.add_flag("--decimal-comma", dialect.decimal_comma,
                                           "numbers are written with a decimal comma (1,5); "
                                           "needs ';' or tab between fields");
    return {delimiter, decimal_comma};
}

// The CSV file that regress, autocorrelation and ellipse read.
void add_csv_argument(CLI::App &command, std::string &csv_path, CsvDialect &dialect)
{
    command.add_option("csv", csv_path, "CSV file with a header row, - for standard input")
        ->required()
        ->type_name("CSV");
    // The returned options are not needed: the CSV file is required here, so the dialect has a
    // file to apply to, and nothing has to be tied to another option.
    add_dialect_options(command, dialect);
}

// The library takes a confidence level below 1 as a fraction and one from 1
// on as a percentage, and none at or beyond 100.
std::string confidence_refusal(const std::string &text)
{
    // The conversion is a trial whose number is thrown away; the option converts the text again
    // for itself. 0.95 and 95 pass, and so does 1, which means one percent. 0, 100 and "abc" are
    // refused, and NaN too, because it compares false with both bounds.
    double level = 0.0;
    if (CLI::detail::lexical_cast(text, level) && level > 0.0 && level < 100.0) {
        return "";
    }
    return "the confidence level is a fraction above 0 and below 1 (0.95) or a percentage from "
           "1 up to, not including, 100 (95); " +
           text + " is neither";
}

// A check of a floating-point option that takes `low` to `high`, whose
// message says what the number is in the user's terms; NaN and the
// infinities are refused with the rest.
CLI::Validator number_check(double low, double high, const std::string &what)
{
    // The captures are by value because the validator outlives this call and stays with its option
    // until the parse. Both ends belong to the range, so a caller that has to keep 0 out passes
    // the smallest positive normal double as `low`.
    return CLI::Validator(
        [=](const std::string &text) {
            double number = 0.0;
            // The condition states what has to hold, not what is wrong: NaN compares false with
            // both bounds and so falls through to the refusal. With the range 0 to 1, "0.5"
            // passes, while "1.5" gives `what` followed by "; 1.5 is not", so `what` has to be a
            // statement which that ending can follow.
            if (CLI::detail::lexical_cast(text, number) && number >= low && number <= high) {
                return std::string();
            }
            return what + "; " + text + " is not";
        },
        "");
}

// A number that may be stored as a limit or target: NaN or an infinity
// would read as no limit.
CLI::Validator finite_check(const std::string &what)
{
    // lowest() is the most negative finite double, whereas min() would be the smallest positive
    // normal one and would refuse 0 and negative limits. With max() at the other end both
    // infinities lie outside.
    return number_check(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max(),
                        what + " is a finite number");
}

// The column names that --values lists: each of its arguments a list as a
// header row writes it, so that a name with a comma is given in quotes
// ("a,b"), and spaces around a name are dropped as the header's are.
std::vector<std::string> listed_columns(const std::vector<std::string> &lists)
{
    // The arguments are split one by one and their names joined in the order given. The two
    // arguments a,b and "c,d" (with its quotes) give three names: a, b and c,d.
    std::vector<std::string> names;
    for (const std::string &list : lists) {
        try {
            for (std::string &name : zep_csv::split_record(list)) {
                names.push_back(std::move(name));
            }
        } catch (const zep_csv::RecordError &error) {
            // The record error knows the field but not the option it came from, so it is thrown
            // again as a UsageError that names --values. That type makes run_command_line end with
            // the exit code for bad usage instead of the one for bad data.
            throw UsageError("--values: name " + std::to_string(error.field()) + " of '" +
                             zep_text::excerpt(list) + "': " + error.what());
        }
    }
    return names;
}

// Each command's option definitions, and what runs it once they are parsed.
struct CommandLine {
    // The options keep references to the members below and the callbacks keep `this`, so the
    // object has to stay at one address from its construction until `run` has returned.
    CLI::App app{"zeptrend: trend statistics, regression, autocorrelation and prediction "
                 "ellipses with the zepTrend6 library",
                 "zeptrend"};
    // Shared by the commands: a parse accepts exactly one of them, so just that one's options
    // write here, and run_command_line can read the result without asking which command it was.
    OutputOptions output;
    ImportOptions import_options;
    ListOptions list_options;
    CopyOptions copy_options;
    SetOptions set_options;
    ExportOptions export_options;
    TrendOptions trend_options;
    CapabilityOptions capability_options;
    RegressOptions regress_options;
    AutocorrelationOptions autocorrelation_options;
    EllipseOptions ellipse_options;
    // Kept as typed, like chart_name and rules_text below; the callback of define_trend turns the
    // three into the library's codes and kinds.
    std::string statistic_name;
    std::vector<std::string> value_lists; // --values as given
    SettingArguments setting_arguments;   // --unit, --lower-limit, ... as given
    // Filled by define_table_import and read in the callback of define_import. The options belong
    // to the import command inside `app`, so the pointers hold as long as `app` does.
    std::vector<const CLI::Option *> setting_options;
    std::string chart_name;
    std::string rules_text;
    // Empty until the chosen command's callback assigns it. The work waits here, and is not done
    // in the callback, so that run_command_line can first compare the outputs with the inputs.
    std::function<CommandOutput()> run;

    CommandLine()
    {
        // --version, like --help, ends the parse by an exception with exit code 0, which
        // run_command_line maps to success.
        app.set_version_flag("--version", tool_version);
        // Exactly one command: none or two is a parse error. A parse that succeeds has therefore
        // called one command's callback, and `run` is set.
        app.require_subcommand(1);
        app.footer(general_footer);
        // The order of these calls is the order in which the help and the messages of
        // check_command_name list the commands.
        define_import();
        define_list();
        define_export();
        define_trend();
        define_capability();
        define_regress();
        define_autocorrelation();
        define_ellipse();
        define_set();
        define_copy();
    }

    // --week-start: the day on which periods of whole weeks begin.
    static CLI::Option *add_week_start_option(CLI::App &command, int &week_start)
    {
        // Import and trend share this option but keep the day in structs of their own, hence the
        // reference. The option is returned so that they can tie it to another one: --table for
        // import, --every for trend.
        return command
            .add_option_function<std::string>(
                "--week-start",
                [&week_start](const std::string &name) {
                    // The check below has already refused a name that find_weekday does not know,
                    // so the optional holds a day here.
                    week_start = *zep_time::find_weekday(name);
                },
                "the day weeks begin on: monday (default, as ISO 8601 weeks) to sunday")
            ->type_name("DAY")
            ->check(CLI::Validator(
                [](std::string &name) {
                    return zep_time::find_weekday(name) ? std::string()
                                                        : "not a day of the week: " + name;
                },
                ""));
    }

    // Takes either record files as positional arguments or one plain table with its own options.
    // The callback checks what can be judged from the words of the command line; the column lists
    // and settings are worked out in `run`, where a UsageError goes straight to the handlers of
    // run_command_line.
    void define_import()
    {
        auto *command = app.add_subcommand(
            "import", "create or extend a process store from CSV files, in one transaction");
        add_store_option(*command, import_options.store_path);
        // Not marked as required, because --table can stand in its place; the callback sees to it
        // that one of the two is there.
        auto *records = command
                            ->add_option("csv", import_options.csv_paths,
                                         "CSV files in the store's record format, - for "
                                         "standard input")
                            ->type_name("CSV...");
        define_table_import(*command, records);
        add_output_options(*command, output, false);
        command->footer(
            R"(Either CSV files in the store's record format, or one plain table (--table): a
header row, then one row per measurement. A bad row fails the whole import
with its file, line, column and reason, and leaves the store as it was.
Missing values (NA, NaN, an empty field, tokens of --na) are skipped and
counted. Time stamps: YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS[.fff]], with T in place
of the space, with Z or +hh:mm/-hh:mm (stored as UTC); interval keys count
--key-unit (minute by default) since --key-origin (1970-01-01T00:00Z), or
follow the subgroups' order with --key-unit order.
Examples (from the top folder of the source tree):
  zeptrend import --store plant.db data/sample/fill_weight.csv data/sample/closure_defects.csv
  zeptrend import --store line2.db --table data/sample/fill_weights.csv --time time \
      --values fill_weight --subgroup-every 1h --unit g --lower-limit 490 --upper-limit 510
)");
        command->callback([this, records] {
            // The two sides are equal when both inputs are given or neither is. Record files alone
            // compare true with false and pass, and --table alone compares false with true and
            // passes.
            if ((records->count() > 0) == !import_options.table.table_path.empty()) {
                throw CLI::ValidationError("import",
                                           "give either CSV files or --table, not both or none");
            }
            const std::vector<std::string> &record_paths = import_options.csv_paths;
            const TableImportOptions &table = import_options.table;
            // The two comparisons add 0 or 1 each to the count of "-" among the record files. With
            // --table - and --characteristics - the sum is 0 + 1 + 1 = 2, which is refused: the
            // first reader would leave nothing for the second.
            const auto standard_inputs = std::count(record_paths.begin(), record_paths.end(), "-") +
                                         (table.table_path == "-") +
                                         (table.characteristics_path == "-");
            if (standard_inputs > 1) {
                throw CLI::ValidationError("import", "standard input (-) can be read only once");
            }
            // These are --unit, --lower-limit, --upper-limit and --target, in the order in which
            // define_table_import recorded them.
            for (const CLI::Option *option : setting_options) {
                check_single_value(*option);
            }
            run = [this] {
                // The columns come before the settings, since a setting without COL= is meant for
                // every --values column. Both steps write into import_options.table, which has to
                // be complete when run_import gets it.
                import_options.table.value_columns = listed_columns(value_lists);
                apply_setting_arguments(setting_arguments, import_options.table);
                return run_import(import_options);
            };
        });
    }

    // `records` is the positional list of record files, passed in so that --table can exclude it.
    // The options defined here depend on --table, apart from --again, which serves record files as
    // well.
    void define_table_import(CLI::App &command, CLI::Option *records)
    {
        TableImportOptions &table = import_options.table;
        // The pointer is kept because the options below name --table as what they need. CLI11
        // records an exclusion on both options, so it holds whichever comes first on the command
        // line.
        auto *table_option = command
                                 .add_option("--table", table.table_path,
                                             "a plain table of measurements, - for "
                                             "standard input")
                                 ->type_name("FILE.csv")
                                 ->excludes(records);
        // needs() works in one direction: an option passed through here is refused without
        // --table, while --table does not ask for it.
        const auto table_only = [table_option](CLI::Option *option) {
            option->needs(table_option);
        };
        table_only(command.add_option("--time", table.time_column, "column of the time stamps")
                       ->type_name("COL"));
        table_only(command
                       .add_option("--time-format", table.time_format,
                                   "the form of times that are not ISO 8601, in strftime's "
                                   "conversions: \"%d/%m/%Y %H:%M\" day first, \"%m/%d/%Y\" "
                                   "month first; UTC unless it has %z")
                       ->type_name("FORMAT"));
        // An option that fills a vector would go on taking the words after its argument;
        // allow_extra_args(false) limits an occurrence to one, and TakeAll gathers the
        // occurrences. The commas are left in the text for listed_columns, since a plain split at
        // commas would cut a quoted name in two.
        table_only(command
                       .add_option("--values", value_lists,
                                   "value columns, each a characteristic of its name, listed as "
                                   "a header row lists them (\"a,b\" for a name with a comma); "
                                   "repeatable")
                       ->type_name("COL[,COL...]")
                       ->allow_extra_args(false)
                       ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll));
        table_only(command
                       .add_option("--characteristic-column", table.characteristic_column,
                                   "long form: column of the characteristic names")
                       ->type_name("COL"));
        table_only(
            command
                .add_option("--value-column", table.value_column, "long form: column of the values")
                ->type_name("COL"));
        table_only(command
                       .add_option("--subgroup", table.subgroup_column,
                                   "column whose labels form the subgroups")
                       ->type_name("COL"));
        // 0 and negative sizes are refused during the parse, and so are sizes beyond the largest
        // signed 32-bit integer.
        table_only(command
                       .add_option("--subgroup-size", table.subgroup_size,
                                   "subgroups of N consecutive rows")
                       ->type_name("N")
                       ->check(CLI::Range(1, std::numeric_limits<int32_t>::max())));
        table_only(command
                       .add_option("--subgroup-every", table.subgroup_every,
                                   "one subgroup per period: 30s, 15min, 1h, 8h, 1d, 1w (weeks "
                                   "from Monday)")
                       ->type_name("PERIOD"));
        // The shared helper knows nothing of --table, so the dependence is added to the option it
        // returns.
        table_only(add_week_start_option(command, table.week_start));
        table_only(command
                       .add_option("--inspection-size", table.inspection_size_column,
                                   "column of each subgroup's inspection size (units, area or "
                                   "length inspected; the same on every row of a subgroup), for "
                                   "the u chart of counts of defects")
                       ->type_name("COL"));
        // Not passed through table_only, as the import log matters for record files too.
        command.add_flag("--again", import_options.again,
                         "import input whose bytes the store's import log holds already");
        table_only(command
                       .add_option("--key-unit", table.key_unit,
                                   "what interval keys count: second, minute (default), hour, "
                                   "day, or order (the subgroups' order, --time giving only "
                                   "their time stamps)")
                       ->type_name("UNIT")
                       ->check(CLI::IsMember({"second", "minute", "hour", "day", "order"})));
        table_only(command
                       .add_option("--key-origin", table.key_origin,
                                   "time stamp of interval key 0 (default 1970-01-01T00:00Z)")
                       ->type_name("TIME"));
        // Defines one setting, ties it to --table and records it for the callback of
        // define_import. The option is returned so that the numeric settings can chain a check to
        // it. `value` serves both the help text and the type name: "L" is shown as [COL=]L. The
        // lambda captures by reference and must not outlive this call.
        const auto setting_option = [&](const char *names, std::vector<std::string> &arguments,
                                        const char *what, const char *value) {
            CLI::Option *option = command
                                      .add_option(names, arguments,
                                                  std::string(what) + ": " + value +
                                                      " for every --values column, "
                                                      "COL=" +
                                                      value + " for the column COL; repeatable")
                                      ->type_name(std::string("[COL=]") + value)
                                      ->allow_extra_args(false)
                                      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
            table_only(option);
            setting_options.push_back(option);
            return option;
        };
        // No check is chained here, since a unit is free text; the three settings that follow have
        // to be finite numbers.
        setting_option("--unit", setting_arguments.unit, "unit of the values", "TEXT");
        // The names are two spellings of one option. An argument may read 490 or fill_weight=490,
        // so the number check is wrapped in value_part and not applied to the text as a whole.
        setting_option("--lower-limit,--lsl", setting_arguments.lower_limit,
                       "lower specification limit", "L")
            ->check(value_part(finite_check("the lower specification limit")));
        setting_option("--upper-limit,--usl", setting_arguments.upper_limit,
                       "upper specification limit", "U")
            ->check(value_part(finite_check("the upper specification limit")));
        setting_option("--target", setting_arguments.target, "target value", "T")
            ->check(value_part(finite_check("the target")));
        table_only(command
                       .add_option("--characteristics", table.characteristics_path,
                                   "CSV of name, unit, lower_limit, upper_limit, target per "
                                   "characteristic")
                       ->type_name("FILE.csv"));
        table_only(command
                       .add_option("--na", table.missing_tokens,
                                   "a further token for a missing value (repeatable)")
                       ->type_name("TOKEN")
                       ->allow_extra_args(false)
                       ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll));
        // Record files have a format of their own, so the delimiter and the decimal comma are
        // accepted with --table alone.
        for (CLI::Option *option : add_dialect_options(command, table.dialect)) {
            table_only(option);
        }
    }

    void define_list()
    {
        auto *command = app.add_subcommand(
            "list", "the characteristics of a store: settings, counts, span in time and keys");
        add_store_option(*command, list_options.store_path);
        add_output_options(*command, output, false);
        command->footer(
            R"(Limits, target and bounds are empty where they are not set; first and last
are the earliest and latest subgroup time stamp and the smallest and largest
interval key, and the key unit and origin say what time-based interval keys
count.
Examples (from the top folder of the source tree, after a build with the default preset):
  zeptrend list --store build/default/data/sample.db
  zeptrend list --store build/default/data/sample.db --format json
  zeptrend list --store build/default/data/sample.db --imports
)");
        // Kept in a variable so that --history can exclude it. The exclusion holds both ways, so
        // it needs stating just once.
        auto *imports = command->add_flag("--imports", list_options.imports,
                                          "the import log: each import, what it read and when");
        command
            ->add_flag("--history", list_options.history,
                       "every limit setting of every characteristic, with the time it holds "
                       "from, and the control limits kept with them")
            ->excludes(imports);
        // The outer lambda runs at the end of the parse and merely stores the inner one, which
        // reads list_options when run_command_line calls it. Copy, autocorrelation and ellipse use
        // the same form, having no checks across options.
        command->callback([this] { run = [this] { return run_list(list_options); }; });
    }

    // Both stores are passed on as typed: either may be a file or the URI of a server, so a check
    // that a file exists would not fit here.
    void define_copy()
    {
        auto *command = app.add_subcommand(
            "copy", "copy everything a store holds into a new store, a file or a server's");
        command->add_option("--from", copy_options.from, "the store to copy")
            ->required()
            ->type_name("STORE");
        command->add_option("--to", copy_options.to, "the new store, created or empty")
            ->required()
            ->type_name("STORE");
        add_output_options(*command, output, false);
        command->footer(
            R"(Either store may be a file or a PostgreSQL URI (postgresql://...); the copy
keeps ids, keys, positions and settings, in one transaction of the new store.
Examples (from the top folder of the source tree, after a build with the default preset):
  zeptrend copy --from build/default/data/sample.db --to postgresql://plant@db.example/spc
  zeptrend copy --from postgresql://plant@db.example/spc --to backup.db
)");
        command->callback([this] { run = [this] { return run_copy(copy_options); }; });
    }

    // The limits and the target accept the word none beside a number, so they carry no
    // finite_check, as the limits of import and trend do, and reach run_set through set_options.
    void define_set()
    {
        auto *command = app.add_subcommand(
            "set", "a stored characteristic's unit, limits and target from a time on, keeping "
                   "the earlier ones");
        add_store_option(*command, set_options.store_path);
        command
            ->add_option("--characteristic", set_options.characteristic,
                         "the characteristic's name or id")
            ->required()
            ->type_name("NAME|ID");
        command
            ->add_option("--from", set_options.from,
                         "the time from which the settings hold, or start (default: now)")
            ->type_name("TIME");
        // This pointer and the next three are kept for the callback, which tells from their counts
        // whether there is something to set.
        auto *unit = command->add_option("--unit", set_options.unit, "unit of the values")
                         ->type_name("TEXT");
        auto *lower = command
                          ->add_option("--lsl,--lower-limit", set_options.lower_limit,
                                       "lower specification limit, or none")
                          ->type_name("L");
        auto *upper = command
                          ->add_option("--usl,--upper-limit", set_options.upper_limit,
                                       "upper specification limit, or none")
                          ->type_name("U");
        auto *target =
            command->add_option("--target", set_options.target, "target, or none")->type_name("T");
        add_output_options(*command, output, false);
        command->footer(R"(What is not given is taken from the settings in force at --from. Trends,
their charts and capability indices use the settings in force for each
interval; list shows the latest, list --history every one.
Examples (from the top folder of the source tree, after the examples of import --help):
  zeptrend set --store line2.db --characteristic fill_weight --from 2024-03-18 --lsl 495 \
      --usl 505
  zeptrend list --store line2.db --history
)");
        command->callback([this, unit, lower, upper, target] {
            // --from alone names a time but nothing to change, and what is not given is taken from
            // the settings in force, so such a call would change nothing. With --lsl 495 --usl 505
            // the sum is 0 + 1 + 1 + 0 = 2 and the command goes on.
            if (unit->count() + lower->count() + upper->count() + target->count() == 0) {
                throw CLI::ValidationError("set", "give --unit, --lsl, --usl or --target");
            }
            run = [this] { return run_set(set_options); };
        });
    }

    // --characteristic is optional to the parser, because --format records covers every
    // characteristic without it; the callback asks for it with the other formats.
    void define_export()
    {
        auto *command = app.add_subcommand(
            "export", "the stored values of a characteristic as a plain table, or the store's "
                      "records");
        add_store_option(*command, export_options.store_path);
        command
            ->add_option("--characteristic", export_options.characteristic,
                         "the characteristic's name or id (with --format records: only it, "
                         "instead of every one)")
            ->type_name("NAME|ID");
        add_output_options(*command, output, false, true);
        command->footer(
            R"(One row per value: time stamp, subgroup id, value (a column named after the
characteristic, or "value" for one named time, subgroup or key) and interval
key, in selection order. zeptrend import --table
FILE --time time --subgroup subgroup --values NAME reads it back into
subgroups of the same values and time stamps, with --key-unit and
--key-origin as list shows them (--key-unit order where it shows none). It
keeps time-based keys, but keys other keys 1, 2, 3, ... and drops subgroups
without values, stored counts, value keys, counted keys, definitions and the
value filter's bounds.
--format records writes the store's record format instead: the records of
every characteristic (or of --characteristic), the definitions their
subgroups use, their counted keys, subgroups and values, which zeptrend
import --store COPY.db FILE reads back into a new store with the same ids,
keys, stored counts, value keys, counted keys, definitions and bounds. The
record format has no field for the unit and origin of time-based keys: such
a characteristic comes back with the same keys, not in time. A name, unit or
definition that holds a line break or is not UTF-8 text is refused; copy the
store file itself then.
Examples (from the top folder of the source tree, after a build with the default preset):
  zeptrend export --store build/default/data/sample.db --characteristic fill_weight --format csv
  zeptrend export --store build/default/data/sample.db --format records --characteristic 2
)");
        command->callback([this] {
            // run_export gets export_options and not the output options, so the choice of format
            // is copied over. That has to wait for the callback, when --format has been read.
            export_options.records = output.format == "records";
            if (!export_options.records && export_options.characteristic.empty()) {
                // Thrown while the parse is still under way, so it is printed and ends like
                // CLI11's own error for a required option.
                throw CLI::RequiredError("--characteristic is required (or --format records for "
                                         "every characteristic)",
                                         CLI::ExitCodes::RequiredError);
            }
            run = [this] { return run_export(export_options); };
        });
    }

    // The chart beyond the statistic's own, its rules and its baseline.
    void add_chart_options(CLI::App &subcommand)
    {
        CLI::App *command = &subcommand;
        // Most of these options write straight into this request, which run_trend gets inside
        // trend_options. --chart and --rules stay text until the callback of define_trend resolves
        // them, and --store-limits and --spec-lines belong to trend_options itself.
        spc::ChartRequest &chart = trend_options.chart;
        command
            ->add_option("--chart", chart_name,
                         "the control chart: xbar-r, xbar-s, i-mr (paired with their dispersion "
                         "chart), p, np (of a percentage statistic), c, u (of counts), ewma or "
                         "cusum; default: the statistic's own chart")
            ->type_name("CHART");
        command
            ->add_option("--rules", rules_text,
                         "the run rules: we (Western Electric 1-4), nelson (Nelson 1-8) or "
                         "Nelson rule numbers such as 1,2,5; default: a point beyond a limit "
                         "and 8 in a row on one side (Western Electric 1 and 4)")
            ->type_name("RULES");
        // An element number and a time are both allowed, so the text is stored as typed and no
        // numeric check is attached; the same holds for --limits-to.
        command
            ->add_option("--limits-from", chart.limits_from,
                         "the limits from a baseline starting at this element number or time "
                         "(Phase I), applied unchanged to every element (Phase II)")
            ->type_name("N|TIME");
        command
            ->add_option("--limits-to", chart.limits_to,
                         "where the baseline ends: its last element number, or a time before "
                         "which its elements begin")
            ->type_name("N|TIME");
        // The range check includes its ends, so its lower end is the smallest positive normal
        // double: 0 is refused, while 0.2 and 1 pass. With lambda 1 the EWMA has no memory and
        // equals the newest value.
        command->add_option("--ewma-lambda", chart.ewma_lambda, "the EWMA's weight lambda")
            ->capture_default_str()
            ->type_name("LAMBDA")
            ->check(number_check(std::numeric_limits<double>::min(), 1.0,
                                 "lambda lies above 0 and at most 1"));
        // capture_default_str shows in the help the value that the member holds at this moment, so
        // the defaults have a single home, the request's own initial values.
        command->add_option("--ewma-l", chart.ewma_width, "the EWMA's limits in sigma of z, L")
            ->capture_default_str()
            ->type_name("L")
            ->check(number_check(std::numeric_limits<double>::min(), 1e6, "L is above 0"));
        // Unlike L and h, k may be 0: the CUSUM then adds up the deviations without an allowance.
        // A decision interval of 0 would signal at the first deviation, so --cusum-h has to lie
        // above it.
        command->add_option("--cusum-k", chart.cusum_k, "the CUSUM's allowance k, in sigma")
            ->capture_default_str()
            ->type_name("K")
            ->check(number_check(0.0, 1e6, "k is 0 or above"));
        command->add_option("--cusum-h", chart.cusum_h, "the CUSUM's decision interval h, in sigma")
            ->capture_default_str()
            ->type_name("H")
            ->check(number_check(std::numeric_limits<double>::min(), 1e6, "h is above 0"));
        command->add_flag("--store-limits", trend_options.store_limits,
                          "keep the chart's limits, computed from this trend (its baseline), "
                          "with the characteristic: later trends of this chart use them from "
                          "the baseline's start on until limits kept later replace them");
        command->add_flag("--recompute", chart.recompute,
                          "compute the limits from this trend, not using limits kept with the "
                          "characteristic");
        command->add_flag("--spec-lines", trend_options.spec_lines,
                          "draw the specification limits on a chart other than of individual "
                          "values");
    }

    // The intervals come in one of two forms: in keys, with --start, --width and --intervals, or
    // in time, with --every and --from. The needs and excludes below rule out mixtures. What a
    // form must contain also depends on the statistic, which CLI11's relations cannot express, so
    // the callback checks that.
    void define_trend()
    {
        auto *command = app.add_subcommand("trend", "a trend series of one statistic over "
                                                    "intervals of stored subgroups");
        add_store_option(*command, trend_options.store_path);
        command
            ->add_option("--characteristic", trend_options.characteristic,
                         "the characteristic's name or id")
            ->required()
            ->type_name("NAME|ID");
        // The check makes its lookup with statistic_code_named, as the callback does later, so the
        // two agree on which names and codes exist.
        command
            ->add_option("--statistic", statistic_name,
                         "what each element is, by name (in any case) or code: " +
                             statistic_name_list())
            ->required()
            ->type_name("NAME")
            ->check(CLI::Validator(statistic_refusal, ""));
        auto *start = command
                          ->add_option("--start", trend_options.first_start,
                                       "interval key at which the first interval begins")
                          ->type_name("K");
        auto *width = command
                          ->add_option("--width", trend_options.interval_width,
                                       "width of every interval in interval-key units")
                          ->type_name("W")
                          ->check(CLI::Range(1, std::numeric_limits<int32_t>::max()));
        auto *intervals = command
                              ->add_option("--intervals", trend_options.interval_count,
                                           "number of intervals (for individuals and "
                                           "subgroup-means: the most elements, default all)")
                              ->type_name("N")
                              ->check(CLI::Range(1, largest_array));
        // --intervals is not excluded, since it can count intervals in time as well: --every 1d
        // with --intervals 28 asks for 28 days.
        auto *every = command
                          ->add_option("--every", trend_options.window.every,
                                       "intervals in time, for keys that count time: 1h, 8h, "
                                       "1d, 1w (any count of s, min, h, d or w; weeks from "
                                       "Monday), or 1mo, 3mo and 1y for calendar months, "
                                       "quarters and years")
                          ->type_name("PERIOD")
                          ->excludes(start)
                          ->excludes(width);
        // The day on which weeks begin has no meaning for intervals given in keys, hence the
        // dependence on --every.
        add_week_start_option(*command, trend_options.window.week_start)->needs(every);
        auto *from = command
                         ->add_option("--from", trend_options.window.from,
                                      "with --every: the start of the first interval, a date "
                                      "or a time (UTC unless it carries an offset)")
                         ->type_name("TIME")
                         ->needs(every);
        // needs() holds in one direction; with the one on --from above, the two options come
        // together or not at all. It stands here because `from` did not exist yet when --every was
        // defined.
        every->needs(from);
        // Both --to and --intervals fix where the last interval ends and could contradict each
        // other, so one excludes the other. Leaving out both is allowed.
        command
            ->add_option("--to", trend_options.window.to,
                         "with --every: where the last interval ends (default: after the last "
                         "stored subgroup, or as --intervals says)")
            ->type_name("TIME")
            ->needs(every)
            ->excludes(intervals);
        // The check lets finite numbers through and nothing else, so the word none, which the set
        // command takes, is refused here.
        command
            ->add_option("--lsl", trend_options.overrides.lower_limit,
                         "a lower specification limit to look at in place of the stored ones, "
                         "not stored")
            ->type_name("L")
            ->check(finite_check("the lower specification limit"));
        command
            ->add_option("--usl", trend_options.overrides.upper_limit,
                         "an upper specification limit to look at, not stored")
            ->type_name("U")
            ->check(finite_check("the upper specification limit"));
        command
            ->add_option("--target", trend_options.overrides.target,
                         "a target to look at, not stored")
            ->type_name("T")
            ->check(finite_check("the target"));
        command
            ->add_option("--capability-reference", trend_options.capability_reference,
                         "level of the reference line on charts of a capability index")
            ->capture_default_str()
            ->type_name("INDEX")
            ->check(finite_check("the reference level"));
        add_chart_options(*command);
        add_output_options(*command, output, true);
        command->footer(
            R"(The intervals are given in keys (--start, --width and --intervals) or, for a
characteristic whose keys count time, in time (--every and --from, then --to
or --intervals or neither: up to the last stored subgroup). For individuals
and subgroup-means intervals play no part: --intervals is the most elements,
every one by default.
Intervals in time use the limits in force at each one's start (zeptrend set);
a note names an interval within which they changed, and subgroups whose
period (--subgroup-every) reaches beyond the interval of their first value,
where each counts whole.
Ctrl-C stops a long extraction.
Examples (from the top folder of the source tree, after a build with the default preset):
  zeptrend trend --store build/default/data/sample.db --characteristic fill_weight --statistic mean \
      --start 0 --width 24 --intervals 28 --plot means.svg
  zeptrend trend --store build/default/data/sample.db --characteristic 1 --statistic cpk \
      --start 0 --width 168 --intervals 4 --format json
  zeptrend trend --store build/default/data/sample.db --characteristic closure_defects \
      --statistic percent --start 0 --width 168 --intervals 4
)");
        command->callback([this, start, width, intervals, every] {
            // The check on --statistic has passed by now and the option is required, so the lookup
            // finds a code and the fallback 0 does not come into play.
            trend_options.statistic_code = statistic_code_named(statistic_name).value_or(0);
            // Looked up from the code, so that the messages below show the library's spelling even
            // when the user typed a code or another case.
            const char *statistic = statistic_of_code(trend_options.statistic_code).name;
            // A statistic with one element per value has no intervals, so --every is refused and
            // --start and --width may be missing. The others need --every or the three key options
            // together: --start 0 --width 24 gives the counts 1, 1 and 0 and is refused for lack
            // of --intervals.
            if (is_per_value_statistic(trend_options.statistic_code)) {
                if (every->count() != 0) {
                    throw CLI::ValidationError(
                        "--every", std::string(statistic) +
                                       " has no intervals; --intervals is its most elements");
                }
            } else if (every->count() == 0 &&
                       (start->count() == 0 || width->count() == 0 || intervals->count() == 0)) {
                throw CLI::ValidationError(
                    "--start, --width and --intervals",
                    std::string("required for the statistic ") + statistic +
                        ", unless --every and --from give the intervals in time");
            }
            // An empty text leaves the chart kind that the request starts with, and the rules
            // below are treated alike. An exception of the SPC library thrown here is no
            // CLI::ParseError, so it passes the parser's handler and reaches the outer ones of
            // run_command_line.
            if (!chart_name.empty()) {
                trend_options.chart.kind = spc::chart_kind_named(chart_name);
            }
            if (!rules_text.empty()) {
                trend_options.chart.rules = spc::rule_set_named(rules_text);
            }
            run = [this] { return run_trend(trend_options); };
        });
    }

    // The files that the command given reads: its output must not overwrite
    // them.
    std::vector<InputFile> inputs() const
    {
        // One of the names matches, as the parse has accepted exactly one command, so
        // got_subcommand picks that command's paths. A new command needs a branch of its own:
        // without it the list stays empty, and refuse_outputs_over_inputs has nothing to compare
        // the outputs with.
        std::vector<InputFile> files;
        const auto add_csv = [&files](const std::string &path) {
            files.push_back({"the CSV file", path});
        };
        if (app.got_subcommand("import")) {
            // Assigned before the CSV files are added, since an assignment later would drop them.
            // Import writes to the store, but the store counts as an input all the same, because a
            // report written over it would replace its data.
            files = store_files(import_options.store_path);
            std::for_each(import_options.csv_paths.begin(), import_options.csv_paths.end(),
                          add_csv);
            for (const std::string *path :
                 {&import_options.table.table_path, &import_options.table.characteristics_path}) {
                // An empty path means that the option was not given, and "-" is standard input;
                // neither names a file that an output could overwrite.
                if (!path->empty() && *path != "-") {
                    add_csv(*path);
                }
            }
        } else if (app.got_subcommand("list")) {
            files = store_files(list_options.store_path);
        } else if (app.got_subcommand("copy")) {
            // Copy reads from the store at --from; the one at --to is its product and not an
            // input.
            files = store_files(copy_options.from);
        } else if (app.got_subcommand("set")) {
            files = store_files(set_options.store_path);
        } else if (app.got_subcommand("export")) {
            files = store_files(export_options.store_path);
        } else if (app.got_subcommand("trend")) {
            files = store_files(trend_options.store_path);
        } else if (app.got_subcommand("capability")) {
            files = store_files(capability_options.store_path);
        } else if (app.got_subcommand("regress")) {
            add_csv(regress_options.csv_path);
        } else if (app.got_subcommand("autocorrelation")) {
            add_csv(autocorrelation_options.csv_path);
        } else if (app.got_subcommand("ellipse")) {
            add_csv(ellipse_options.csv_path);
        }
        return files;
    }

    // The subgroups are chosen in one of three ways: no option for the whole characteristic,
    // --from with an optional --to, or --start with --width and --intervals. The relations between
    // the options allow no mixture, so the callback has nothing left to check about them.
    void define_capability()
    {
        auto *command = app.add_subcommand(
            "capability", "a capability study of one characteristic: sigma within and overall, "
                          "Cp to Ppk with confidence intervals, PPM, normality");
        // The options write into the SPC library's own request, which capability_options carries
        // to run_capability.
        spc::CapabilityRequest &request = capability_options.request;
        add_store_option(*command, capability_options.store_path);
        command
            ->add_option("--characteristic", request.characteristic,
                         "the characteristic's name or id")
            ->required()
            ->type_name("NAME|ID");
        auto *from = command
                         ->add_option("--from", request.from,
                                      "the subgroups from this time on, for keys that count "
                                      "time: a date or a time (UTC unless it carries an offset)")
                         ->type_name("TIME");
        command
            ->add_option("--to", request.to,
                         "with --from: the subgroups before this time (default: up to the last)")
            ->type_name("TIME")
            ->needs(from);
        // Excluding --from shuts out --to as well, because --to needs --from.
        auto *start = command
                          ->add_option("--start", request.first_start,
                                       "the subgroups from this interval key on")
                          ->type_name("K")
                          ->excludes(from);
        auto *width = command
                          ->add_option("--width", request.interval_width,
                                       "with --start: width of an interval in keys")
                          ->type_name("W")
                          ->check(CLI::Range(1, std::numeric_limits<int32_t>::max()));
        auto *intervals = command
                              ->add_option("--intervals", request.interval_count,
                                           "with --start: the number of intervals of --width "
                                           "keys studied together")
                              ->type_name("N")
                              ->check(CLI::Range(1, std::numeric_limits<int32_t>::max()));
        // needs() has to be stated for each direction. --start asks for the two others and each of
        // them asks for --start, so one of the three brings in the rest: --width 24 alone is
        // refused for lack of --start, and --start 0 --width 24 for lack of --intervals.
        start->needs(width)->needs(intervals);
        width->needs(start);
        intervals->needs(start);
        command
            ->add_option_function<double>(
                "--confidence",
                [&request](double level) {
                    // The request holds a fraction: 0.95 stays as it is, 95 becomes 0.95, and 1
                    // becomes 0.01, since from 1 on the number is a percentage. The check below
                    // has kept the level above 0 and under 100, so the result lies strictly
                    // between 0 and 1.
                    request.confidence = level < 1.0 ? level : level / 100.0;
                },
                "confidence level of the intervals: a fraction below 1 (0.95, the default) or a "
                "percentage (95)")
            ->type_name("P")
            ->check(CLI::Validator(confidence_refusal, ""));
        command
            ->add_option_function<std::string>(
                "--sigma",
                [&request](const std::string &name) {
                    // Called with one of the four names that the check below lets through; a
                    // method added to the library has to be added to that list too. Without
                    // --sigma this does not run and the request keeps its initial choice.
                    request.sigma = spc::within_sigma_named(name);
                },
                "sigma within: pooled (s / c4, the default), range (R-bar / d2), sd "
                "(S-bar / c4) or mr (MR-bar / d2, the default for single values)")
            ->type_name("METHOD")
            ->check(CLI::IsMember({"pooled", "range", "sd", "mr"}));
        add_output_options(*command, output, false);
        // The page takes the place of --plot for this command. Its path sits in the shared output
        // options, so run_command_line hands it on with the other outputs, both to the comparison
        // with the inputs and to OutputFiles.
        command
            ->add_option("--report", output.page_path,
                         "write the study's page to FILE.html: six panels in one self-contained "
                         "file; or its sheet to FILE.svg or FILE.png: the six panels, the "
                         "indices and the PPM as one picture")
            ->type_name("FILE.html|FILE.svg|FILE.png");
        command->footer(R"(Without --from or --start every stored subgroup of the characteristic is
studied. The values are those that its value filter accepts; the indices
Cp, Cpk, Cpu and Cpl use sigma within, Pp, Ppk, Ppu, Ppl, Cpm and Cpmk sigma
overall. Intervals: chi-square for Cp and Pp, Bissell's for Cpk, Cpu, Cpl and
their overall forms, Boyles' for Cpm, the normal approximation with Chen and
Hsu's asymptotic variance for Cpmk.
Examples (from the top folder of the source tree, after a build with the default preset):
  zeptrend capability --store build/default/data/sample.db --characteristic fill_weight
  zeptrend capability --store build/default/data/sample.db --characteristic fill_weight \
      --start 0 --width 24 --intervals 7 --sigma sd --format json
  zeptrend capability --store build/default/data/sample.db --characteristic fill_weight \
      --confidence 0.99 --report fill_weight.html
)");
        command->callback([this] {
            // Settled during the parse and not in `run`, so that an exception from page_format
            // would end the command before the study is computed.
            capability_options.page = page_format(output.page_path);
            run = [this] { return run_capability(capability_options); };
        });
    }

    // Why `text` names no statistic, with the nearest name; "" when it names one.
    static std::string statistic_refusal(const std::string &text)
    {
        // A validator's answer: the empty string accepts. The names for a suggestion are gathered
        // just for a refusal.
        if (statistic_code_named(text)) {
            return "";
        }
        // Taken from the library's own table, so a statistic added there takes part in the
        // suggestion without a change here.
        std::vector<std::string> names;
        for (const auto &statistic : statistic_names) {
            names.emplace_back(statistic.name);
        }
        return "unknown statistic \"" + text + "\"" + did_you_mean(text, names) +
               "; the statistics are " + statistic_name_list();
    }

    // --na: a further token for a missing value, as import takes it.
    static void add_missing_option(CLI::App &command, std::vector<std::string> &tokens)
    {
        // As with import's --na, an occurrence takes one token. Otherwise the option could take
        // the words after its token as further tokens.
        command
            .add_option("--na", tokens,
                        "a further token for a missing value (repeatable), besides NA, NaN and "
                        "the empty field")
            ->type_name("TOKEN")
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    }

    void define_regress()
    {
        auto *command = app.add_subcommand(
            "regress", "least-squares line of one column on another, with its analysis of "
                       "variance");
        add_csv_argument(*command, regress_options.csv_path, regress_options.dialect);
        command->add_option("--x", regress_options.x_column, "column of the regressor")
            ->required()
            ->type_name("COL");
        command->add_option("--y", regress_options.y_column, "column of the response")
            ->required()
            ->type_name("COL");
        // The condition is stored as typed, for example nozzle=new, and TakeAll keeps the
        // conditions of repeated options together instead of letting one replace another.
        command
            ->add_option("--exclude-where", regress_options.exclude_conditions,
                         "leave out the rows whose COL holds VALUE (repeatable)")
            ->type_name("COL=VALUE")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        command->add_flag("--residuals", regress_options.with_residuals,
                          "list the residual of every included row");
        add_missing_option(*command, regress_options.missing_tokens);
        add_output_options(*command, output, true);
        command->footer(R"(A row with a missing value (NA, NaN, an empty field, a token of --na) in
--x or --y is left out, as R's lm leaves it out, and counted.
Examples (from the top folder of the source tree):
  zeptrend regress data/sample/fill_weight_hourly.csv --x hour --y mean --plot fit.svg
  zeptrend regress data/sample/fill_weight_hourly.csv --x hour --y mean --exclude-where nozzle=new \
      --residuals
)");
        command->callback([this] {
            // run_regress gets regress_options and not the output options, so this flag is how it
            // learns that --plot was given. It is set in the callback because the path is known
            // just then.
            regress_options.with_chart = !output.plot_path.empty();
            run = [this] { return run_regress(regress_options); };
        });
    }

    void define_autocorrelation()
    {
        auto *command = app.add_subcommand(
            "autocorrelation", "sample autocorrelation of a column for the lags 1 to L");
        add_csv_argument(*command, autocorrelation_options.csv_path,
                         autocorrelation_options.dialect);
        command->add_option("--column", autocorrelation_options.column, "the series")
            ->required()
            ->type_name("COL");
        // The length of the series is not known before the file is read, so the check covers the
        // fixed range alone; the limit of the number of values less one has to be applied later.
        command
            ->add_option("--max-lag", autocorrelation_options.max_lag,
                         "largest lag (at most the number of values less one is used)")
            ->required()
            ->type_name("L")
            ->check(CLI::Range(1, largest_array));
        add_missing_option(*command, autocorrelation_options.missing_tokens);
        // Has to be asked for, because closing the gaps changes the lags: in the series 1,
        // missing, 3 the outer values lie two steps apart, but after the drop they are neighbours
        // at lag 1.
        command->add_flag("--drop-missing", autocorrelation_options.drop_missing,
                          "leave the missing values out, closing the series up over them");
        add_output_options(*command, output, true);
        command->footer(
            R"(A series with missing values (NA, NaN, an empty field, a token of --na) is
refused, as R's acf refuses one by default: fill them in the file, or give
--drop-missing to leave them out.
Examples (from the top folder of the source tree):
  zeptrend autocorrelation data/sample/fill_weight_hourly.csv --column mean --max-lag 24 \
      --plot acf.svg
)");
        command->callback(
            [this] { run = [this] { return run_autocorrelation(autocorrelation_options); }; });
    }

    void define_ellipse()
    {
        auto *command =
            app.add_subcommand("ellipse", "outline of the prediction ellipse of two columns");
        add_csv_argument(*command, ellipse_options.csv_path, ellipse_options.dialect);
        command->add_option("--x", ellipse_options.x_column, "column of x")
            ->required()
            ->type_name("COL");
        command->add_option("--y", ellipse_options.y_column, "column of y")
            ->required()
            ->type_name("COL");
        // Stored as given, so 95 stays 95: the library takes both forms here, whereas the request
        // of the capability command gets a fraction.
        command
            ->add_option("--confidence", ellipse_options.confidence,
                         "confidence level: a fraction below 1 (0.95) or a percentage (95)")
            ->required()
            ->type_name("P")
            ->check(CLI::Validator(confidence_refusal, ""));
        // The smallest number accepted is even, and an odd one gives one point less: 5 gives 4. So
        // no accepted number leads to fewer than 4 points.
        command
            ->add_option("--points", ellipse_options.point_count,
                         "number of outline points (an odd number gives one less)")
            ->required()
            ->type_name("K")
            ->check(CLI::Range(4, largest_array));
        // Both ends are allowed. By the formula in the footer, r = 1 makes the semi-axis along the
        // falling diagonal sqrt((1 - 1) c) = 0, so the outline shrinks to a segment.
        command
            ->add_option("--correlation", ellipse_options.correlation,
                         "correlation coefficient to use instead of the data's own")
            ->type_name("R")
            ->check(number_check(-1.0, 1.0, "the correlation coefficient is from -1 to 1"));
        add_missing_option(*command, ellipse_options.missing_tokens);
        add_output_options(*command, output, true);
        command->footer(
            R"(The outline is the prediction ellipse of a further pair: where a pair from the
same bivariate normal population falls with the given confidence. In units of
the standard deviations of x and y, about their means, it is z' R^-1 z = c,
R the correlation matrix of r, with the scale c = 2 (n^2 - 1) F / (n (n - 2)),
F the quantile of the F distribution with 2 and n - 2 degrees of freedom at
the confidence. Its semi-axes are sqrt((1 + r) c) along the rising diagonal
and sqrt((1 - r) c) along the falling one. A pair with a missing value (NA,
NaN, an empty field, a token of --na) is left out and counted.
Examples (from the top folder of the source tree):
  zeptrend ellipse data/sample/fill_weight_hourly.csv --x fill_2 --y fill_4 --confidence 0.95 \
      --points 100 --plot ellipse.svg
  zeptrend ellipse data/sample/fill_weight_hourly.csv --x fill_2 --y fill_4 --confidence 99 \
      --points 36 --correlation 0.5
)");
        command->callback([this] { run = [this] { return run_ellipse(ellipse_options); }; });
    }
};

// Usage errors as every other message: prefixed with the tool's name.
std::string usage_failure(const CLI::App *app, const CLI::Error &error)
{
    // CLI::App::failure_message fixes the signature, so the parameter stays although the text has
    // no use for it; the cast keeps the compiler from warning.
    static_cast<void>(app);
    return std::string("zeptrend: ") + error.what() +
           "\nRun \"zeptrend --help\" or \"zeptrend COMMAND --help\" for the options.\n";
}

// A usage error when argv names no command (and asks for no help or
// version): the commands there are, and the nearest to a mistyped one.
void check_command_name(const CLI::App &app, int argc, char **argv)
{
    // A word with a leading dash is left to the parser, be it --help, --version or an unknown
    // option. argc has to be tested first: without arguments argv[1] is a null pointer.
    if (argc >= 2 && argv[1][0] == '-') {
        return;
    }
    std::vector<std::string> names;
    std::string list;
    // The empty filter asks for the commands as defined. Called without an argument,
    // get_subcommands would give those that a parse has met, and there are none yet.
    for (const CLI::App *command : app.get_subcommands({})) {
        if (argc >= 2 && command->get_name() == argv[1]) {
            return;
        }
        names.push_back(command->get_name());
        list += (list.empty() ? "" : ", ") + command->get_name();
    }
    // Stands after the loop because the message needs the complete list; with no argument the loop
    // cannot return early.
    if (argc < 2) {
        throw CLI::RequiredError("a command is required; the commands are " + list,
                                 CLI::ExitCodes::RequiredError);
    }
    // Both errors here are of CLI11's parse kind, so the inner handler of run_command_line prints
    // them through usage_failure as if the parser had thrown them.
    throw CLI::ExtrasError("unknown command \"" + std::string(argv[1]) + "\"" +
                               did_you_mean(argv[1], names) + "; the commands are " + list,
                           CLI::ExitCodes::ExtrasError);
}

// A usage error for a long option that the command does not have, before
// the parser would report a required option that a mistyped one (--stor)
// was meant to give, with the nearest of the command's options.
void check_option_names(const CLI::App &app, int argc, char **argv)
{
    const std::vector<const CLI::App *> commands = app.get_subcommands({});
    const auto named = std::find_if(commands.begin(), commands.end(), [&](const CLI::App *c) {
        return argc >= 2 && c->get_name() == argv[1];
    });
    // Reached when argv[1] is an option such as --help. An unknown command does not get this far,
    // since check_command_name runs first and throws.
    if (named == commands.end()) {
        return;
    }
    const CLI::App *command = *named;
    std::vector<std::string> names;
    // get_lnames gives the long names without their dashes, and several for an option with more
    // than one spelling: --lsl and --lower-limit both enter the list. A positional argument such
    // as csv has no long name and adds nothing.
    for (const CLI::Option *option : command->get_options()) {
        for (const std::string &name : option->get_lnames()) {
            names.push_back("--" + name);
        }
    }
    // Words 0 and 1 are the program and the command.
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        // By convention what follows a bare "--" is positional, so no option names are looked for
        // beyond it.
        if (word == "--") {
            return;
        }
        // --stor=plant.db is cut to --stor. Without a '=' find gives npos and substr keeps the
        // whole word.
        const std::string name = word.substr(0, word.find('='));
        // Words with a single dash are left to the parser, among them negative numbers such as the
        // -5 in --lsl -5, and "-" for standard input.
        if (name.size() > 2 && name.starts_with("--") &&
            std::find(names.begin(), names.end(), name) == names.end()) {
            throw CLI::ExtrasError("unknown option \"" + name + "\"" + did_you_mean(name, names),
                                   CLI::ExitCodes::ExtrasError);
        }
    }
}

// The message, with what came from files and stores in it, safe for a
// terminal.
void report_failure(const std::exception &error)
{
    // Written to standard error, so that a report sent on from standard output does not get
    // messages mixed into it.
    std::cerr << "zeptrend: " << zep_text::printable(error.what()) << '\n';
}

// The SPC library's failures end as the tool's own of the same kind.
int exit_code_of(const spc::Error &error)
{
    // The casts see the real type because the caller catches by reference; caught by value the
    // object would be cut down to spc::Error and both would give null. What matches neither kind
    // counts as bad data or a computation that cannot be made.
    if (dynamic_cast<const spc::Cancelled *>(&error) != nullptr) {
        return exit_cancelled;
    }
    if (dynamic_cast<const spc::UsageError *>(&error) != nullptr) {
        return exit_usage_error;
    }
    return exit_data_error;
}

} // namespace

// Every exception ends in a message and an exit code, out of memory too.
int run_command_line(int argc, char **argv)
{
    try {
        // Built inside the try block, so that an exception while the options are defined also ends
        // in a message and an exit code.
        CommandLine command_line;
        command_line.app.failure_message(usage_failure);
        try {
            // The order matters: check_option_names looks the command up again and relies on an
            // unknown one having been refused here. Both come before parse() so that their
            // messages, with a suggestion, take the place of the parser's.
            check_command_name(command_line.app, argc, argv);
            check_option_names(command_line.app, argc, argv);
            command_line.app.parse(argc, argv);
        } catch (const CLI::ParseError &error) {
            // exit() prints the help, the version or the text of usage_failure and returns 0 for
            // the first two. CLI11's various other codes are folded into the single one that the
            // general footer names for bad usage.
            return command_line.app.exit(error) == 0 ? exit_success : exit_usage_error;
        }
        // Has to follow the parse, which fills in the paths, and to precede `run`, so that a clash
        // ends the command before it computes or stores something.
        refuse_outputs_over_inputs(command_line.output, command_line.inputs());
        // Constructed before `run`: if this throws, nothing has been computed yet and no import
        // has been stored.
        OutputFiles outputs(command_line.output);
        const CommandOutput output = command_line.run();
        // The notes go to standard error ahead of the report, so a report piped from standard
        // output holds data alone.
        for (const std::string &note : output.notes) {
            std::cerr << "zeptrend: " << note << '\n';
        }
        // Catches DataError alone; other exceptions of the delivery go on to the outer handlers.
        try {
            outputs.deliver(output);
        } catch (const DataError &error) {
            // What is stored stays stored: a failure here would have a
            // script import the same data again.
            if (output.stored_in.empty()) {
                // Nothing was stored, so the error goes on unchanged to the DataError handler
                // below and ends in exit_data_error.
                throw;
            }
            // The user learns both that the report failed and where the data are; control then
            // reaches the return of exit_success below.
            report_failure(DataError(std::string(error.what()) + "; the import into " +
                                     output.stored_in + " is stored all the same"));
        }
        return exit_success;
    } catch (const Cancelled &error) {
        // The handlers are tried in the order written and the first that fits wins. The tool's own
        // kinds derive from std::exception, so they have to stand before the general handler,
        // which would otherwise give a cancelled run or a usage error the code for bad data.
        report_failure(error);
        return exit_cancelled;
    } catch (const UsageError &error) {
        report_failure(error);
        return exit_usage_error;
    } catch (const DataError &error) {
        report_failure(error);
        return exit_data_error;
    } catch (const spc::Error &error) {
        report_failure(error);
        return exit_code_of(error);
    } catch (const std::bad_alloc &) {
        // A fixed literal is written directly, since passing a message through report_failure may
        // itself ask for memory when there is none.
        std::cerr << "zeptrend: out of memory\n";
        return exit_data_error;
    } catch (const std::exception &error) {
        // Takes the standard exceptions that no handler above names; without it they would leave
        // run_command_line without a message or an exit code.
        report_failure(error);
        return exit_data_error;
    }
}

} // namespace zeptrend
