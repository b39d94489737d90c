/*
 * Spreads option arguments of the form VALUE or COL=VALUE over the settings of a table import.
 * value_part and check_single_value examine the raw arguments as the parser holds them;
 * apply_setting_arguments then converts and stores them, and needs options.value_columns to be
 * filled by then. One template, apply, serves all four options and differs only in the conversion
 * and the member it sets.
 */
#include "setting_arguments.h"

#include "csv_record.h"
#include "tool_errors.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

namespace zeptrend {

namespace {

// COL=VALUE as its column; VALUE as nothing.
std::optional<std::string> column_of(const std::string &argument)
{
    // The first equals sign splits the argument: "a=b=c" is the column a with the value "b=c".
    // Blanks around the column are dropped, those in the value are kept.
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos) {
        return std::nullopt;
    }
    return std::string(zep_csv::trimmed(std::string_view(argument).substr(0, equals)));
}

std::string value_of(const std::string &argument)
{
    // Without an equals sign find gives npos, and npos + 1 is 0, so the whole argument is the
    // value.
    return argument.substr(argument.find('=') + 1);
}

std::string quoted(const std::string &text) { return "\"" + text + "\""; }

std::string listed(const std::vector<std::string> &columns)
{
    std::string list;
    for (const std::string &column : columns) {
        list += (list.empty() ? "" : ", ") + quoted(column);
    }
    return list;
}

// The arguments of one option: VALUE into the settings of every column,
// COL=VALUE into those of the column; `read` makes the setting of either.
template <typename Value, typename Read, typename Member>
void apply(const char *option, const std::vector<std::string> &arguments,
           TableImportOptions &options, Read read, Member member)
{
    // VALUE is taken in a pass of its own, so a contradiction with COL=VALUE is found whichever
    // comes first on the command line.
    std::optional<std::string> every; // the argument of VALUE
    for (const std::string &argument : arguments) {
        if (!column_of(argument)) {
            every = argument;
            options.settings.*member = read(argument);
        }
    }
    std::map<std::string, std::string> given; // column to its argument
    for (const std::string &argument : arguments) {
        const std::optional<std::string> column = column_of(argument);
        if (!column) {
            continue;
        }
        const std::vector<std::string> &columns = options.value_columns;
        if (columns.empty()) {
            throw UsageError(std::string(option) + " " + argument +
                             ": COL=VALUE sets a column of --values; in the long form "
                             "--characteristics FILE sets each characteristic");
        }
        if (std::find(columns.begin(), columns.end(), *column) == columns.end()) {
            throw UsageError(std::string(option) + " " + argument + ": --values lists no column " +
                             quoted(*column) + "; it lists " + listed(columns));
        }
        const Value value = read(argument);
        std::optional<Value> &setting = options.column_settings[*column].*member;
        const auto earlier = given.find(*column);
        // Converted values are compared, not their text, so for a number "A=1" and "A=1.0" agree
        // and may stand together. An entry in `given` means that the setting was filled in an
        // earlier turn, which makes it valid to dereference.
        if (earlier != given.end() && *setting != value) {
            throw UsageError(std::string(option) + " gives the column " + quoted(*column) +
                             " two values, " + earlier->second + " and " + argument);
        }
        if (every && *(options.settings.*member) != value) {
            throw UsageError(std::string(option) + " " + *every + " sets every column and " +
                             argument + " the column " + quoted(*column) +
                             " otherwise; give one of them");
        }
        setting = value;
        given.emplace(*column, argument);
    }
}

// The outcome of the conversion is not looked at, so the argument must have been checked as a
// number beforehand.
double number_of(const std::string &argument)
{
    double number = 0.0;
    CLI::detail::lexical_cast(value_of(argument), number);
    return number;
}

} // namespace

CLI::Validator value_part(CLI::Validator check)
{
    return CLI::Validator(
        [check](std::string &argument) mutable {
            // The check runs on a copy, so a change it makes to the value does not reach the
            // argument, which keeps its COL= part.
            std::string value = value_of(argument);
            return check(value);
        },
        "");
}

void check_single_value(const CLI::Option &option)
{
    const std::vector<std::string> &arguments = option.results();
    const auto every = static_cast<std::size_t>(
        std::count_if(arguments.begin(), arguments.end(),
                      [](const std::string &argument) { return !column_of(argument); }));
    if (every > 1) {
        throw CLI::ArgumentMismatch::AtMost(option.get_name(), 1, every);
    }
}

// The options are applied in turn, and an exception leaves the settings stored before it in
// `options`.
void apply_setting_arguments(const SettingArguments &arguments, TableImportOptions &options)
{
    apply<std::string>("--unit", arguments.unit, options, value_of, &CharacteristicSettings::unit);
    apply<double>("--lower-limit", arguments.lower_limit, options, number_of,
                  &CharacteristicSettings::lower_limit);
    apply<double>("--upper-limit", arguments.upper_limit, options, number_of,
                  &CharacteristicSettings::upper_limit);
    apply<double>("--target", arguments.target, options, number_of,
                  &CharacteristicSettings::target);
}

} // namespace zeptrend
