/*
 * Picks columns out of a parsed CSV table by name and turns them into numbers, and works out which
 * rows take part. include_flags makes one flag per row from the exclusion conditions, and
 * numeric_column can take these flags so that fields of excluded rows are never parsed. Both find
 * their column through column_index and keep the table's row order, so flags and values match by
 * index. Data faults are reported with the source, and for a field also with line and column.
 */
#include "csv_columns.h"

#include "csv_record.h"
#include "tool_errors.h"

#include <limits>
#include <optional>

namespace zeptrend {

namespace {

std::string field_location(const CsvTable &table, const CsvRow &row, std::size_t column)
{
    // Columns are counted from 1 for the reader: index 0 is reported as column 1.
    return table.source + ", line " + std::to_string(row.line) + ", column " +
           std::to_string(column + 1) + " (\"" + table.header[column] + "\")";
}

} // namespace

std::size_t column_index(const CsvTable &table, const std::string &name)
{
    for (std::size_t i = 0; i < table.header.size(); ++i) {
        // The name must match exactly, with case and spaces; of two equal headings the first is
        // taken.
        if (table.header[i] == name) {
            return i;
        }
    }
    std::string known;
    for (const auto &column : table.header) {
        known += (known.empty() ? "" : ", ") + column;
    }
    throw DataError(table.source + ": no column \"" + name + "\"; the columns are " + known);
}

std::vector<double> numeric_column(const CsvTable &table, const std::string &name,
                                   const std::vector<int32_t> *included)
{
    if (table.rows.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        throw DataError(table.source + ": too many rows");
    }
    const std::size_t column = column_index(table, name);
    std::vector<double> values;
    values.reserve(table.rows.size());
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const CsvRow &row = table.rows[i];
        // An excluded row gets a placeholder of 0.0, so its field may be empty or text without an
        // error, and later values keep their row's index. `included` needs an entry for each row.
        if (included != nullptr && (*included)[i] == 0) {
            values.push_back(0.0);
            continue;
        }
        const std::string_view field = zep_csv::trimmed(row.fields[column]);
        if (field.empty()) {
            throw DataError(field_location(table, row, column) +
                            ": empty field, a number is expected");
        }
        const std::optional<double> value = zep_csv::finite_number(field);
        if (!value) {
            throw DataError(field_location(table, row, column) + ": \"" + std::string(field) +
                            "\" is not a finite number");
        }
        values.push_back(*value);
    }
    return values;
}

std::vector<int32_t> include_flags(const CsvTable &table,
                                   const std::vector<std::string> &exclude_conditions)
{
    std::vector<int32_t> flags(table.rows.size(), 1);
    for (const auto &condition : exclude_conditions) {
        // Only the first equals sign separates: "lot=A=7" compares column "lot" with "A=7".
        const auto equals = condition.find('=');
        if (equals == std::string::npos) {
            throw UsageError("--exclude-where expects COLUMN=VALUE, got \"" + condition + "\"");
        }
        const std::size_t column = column_index(table, condition.substr(0, equals));
        const std::string_view value =
            zep_csv::trimmed(std::string_view(condition).substr(equals + 1));
        for (std::size_t i = 0; i < table.rows.size(); ++i) {
            // Compared as text, so "1.0" does not match "1". A row is excluded as soon as one
            // condition matches, and no later condition brings it back.
            if (zep_csv::trimmed(table.rows[i].fields[column]) == value) {
                flags[i] = 0;
            }
        }
    }
    return flags;
}

} // namespace zeptrend
