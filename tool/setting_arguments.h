// The settings that a table import's --unit, --lower-limit, --upper-limit
// and --target give: each VALUE, for every --values column, or COL=VALUE,
// for the column COL alone, and repeatable.
#ifndef ZEPTREND_SETTING_ARGUMENTS_H
#define ZEPTREND_SETTING_ARGUMENTS_H

#include "input/measurement_table.h"

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace zeptrend {

struct SettingArguments {
    std::vector<std::string> unit;
    std::vector<std::string> lower_limit;
    std::vector<std::string> upper_limit;
    std::vector<std::string> target;
};

// `check` applied to the VALUE of VALUE or COL=VALUE.
CLI::Validator value_part(CLI::Validator check);

// More than one VALUE for every column among the arguments of `option` is
// refused as the parser refuses a second value of an option.
void check_single_value(const CLI::Option &option);

// Puts `arguments` into options.settings and options.column_settings, for
// the columns of options.value_columns. UsageError for a COL that those do
// not list (or COL=VALUE without --values), a column given two values, and a
// VALUE for every column beside another COL=VALUE.
void apply_setting_arguments(const SettingArguments &arguments, TableImportOptions &options);

} // namespace zeptrend

#endif
