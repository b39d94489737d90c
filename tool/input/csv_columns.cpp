/*
 * Reads the requested numeric columns of a CSV row by row and keeps their numbers, not the rows.
 * read_numeric_columns first turns the names in the conditions and the request into column
 * indexes, then tests each row against the conditions, then for missing values, and parses its
 * numbers last. That order decides which fields can cause an error: a row left out by an earlier
 * step never reaches the number parser. The matched flag of each Condition is shared state that
 * gathers over the rows and is reported at the end.
 */
#include "csv_columns.h"

#include "column_list.h"
#include "csv_record.h"
#include "safe_text.h"
#include "tool_errors.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace zeptrend {

namespace {

std::size_t column_index(const CsvReader &reader, const std::string &name)
{
    const std::vector<std::string> &header = reader.header();
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (header[i] == name) {
            return i;
        }
    }
    throw DataError(reader.source() + ": no column \"" + zep_text::excerpt(name) +
                    "\"; the columns are " + column_list(header) + reader.delimiter_hint());
}

struct Condition {
    std::string text; // as given: COL=VALUE
    std::size_t column;
    std::string value;
    std::optional<double> number; // VALUE, when it is a number
    bool matched = false;
};

std::vector<Condition> exclude_conditions(const CsvReader &reader,
                                          const std::vector<std::string> &conditions)
{
    std::vector<Condition> parsed;
    for (const auto &condition : conditions) {
        // The first "=" splits, so VALUE may hold more of them: "a=b=c" means column a and value
        // "b=c". COL is looked up exactly as written, spaces included.
        const auto equals = condition.find('=');
        if (equals == std::string::npos) {
            throw UsageError("--exclude-where expects COLUMN=VALUE, got \"" + condition + "\"");
        }
        const std::string value(zep_csv::trimmed(std::string_view(condition).substr(equals + 1)));
        parsed.push_back({condition, column_index(reader, condition.substr(0, equals)), value,
                          number_in_field(value, reader.dialect())});
    }
    return parsed;
}

// A field equals a condition's value as a number when both are numbers (7,
// 7.0 and 7e0 are one value), otherwise as text.
bool matches(std::string_view field, const Condition &condition, const CsvDialect &dialect)
{
    // When the field is no number, the text comparison below decides.
    if (condition.number) {
        const std::optional<double> number = number_in_field(field, dialect);
        if (number) {
            return *number == *condition.number;
        }
    }
    return field == condition.value;
}

// Whether any condition leaves the row out; each condition that matches is
// marked, even when an earlier one already left the row out.
bool is_excluded(const CsvRow &row, std::vector<Condition> &conditions, const CsvDialect &dialect)
{
    bool excluded = false;
    for (auto &condition : conditions) {
        if (matches(zep_csv::trimmed(row.fields[condition.column]), condition, dialect)) {
            condition.matched = true;
            excluded = true;
        }
    }
    return excluded;
}

std::string field_location(const CsvReader &reader, const CsvRow &row, std::size_t column)
{
    return reader.field_location(row.line, column);
}

double number_in(const CsvReader &reader, const CsvRow &row, std::size_t column)
{
    const std::string_view field = zep_csv::trimmed(row.fields[column]);
    if (field.empty()) {
        throw DataError(field_location(reader, row, column) +
                        ": empty field, a number is expected");
    }
    const std::optional<double> value = number_in_field(field, reader.dialect());
    if (!value) {
        throw DataError(field_location(reader, row, column) + ": \"" + zep_text::excerpt(field) +
                        "\" is not a finite number" + decimal_form_hint(field, reader.dialect()));
    }
    return *value;
}

} // namespace

NumericColumns read_numeric_columns(CsvReader &reader, const ColumnRequest &request)
{
    // Names are resolved before the first data row is read, so a wrong one is reported without
    // going through the file.
    std::vector<Condition> conditions = exclude_conditions(reader, request.exclude_conditions);
    std::vector<std::size_t> columns;
    for (const auto &name : request.numeric) {
        columns.push_back(column_index(reader, name));
    }
    NumericColumns table;
    table.values.resize(columns.size());
    std::size_t row_count = 0;
    for (CsvRow row; reader.next(row);) {
        // Tested before counting, so INT32_MAX rows pass and the next one is refused. Rows left
        // out count as well.
        if (row_count == static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
            throw DataError(reader.source() + ": too many rows");
        }
        ++row_count;
        bool excluded = is_excluded(row, conditions, reader.dialect());
        // A row that a condition already left out is not examined, so rows_with_missing does not
        // count it.
        if (!excluded && request.missing == MissingValues::left_out) {
            const auto missing = std::find_if(columns.begin(), columns.end(), [&](std::size_t c) {
                return is_missing_value(zep_csv::trimmed(row.fields[c]), request.missing_tokens);
            });
            if (missing != columns.end()) {
                // The count is still 0 only at the first such row, so the location stays that of
                // the first.
                if (table.rows_with_missing++ == 0) {
                    table.first_missing = field_location(reader, row, *missing);
                }
                // Without row details the row is dropped from every column alike, which keeps the
                // columns equally long. With them it stays as zeros, so that values, included and
                // lines share one row index.
                if (!request.row_details) {
                    continue;
                }
                excluded = true;
            }
        }
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // number_in throws on text that is no number, so it must not be called for a row that
            // is left out.
            table.values[i].push_back(excluded ? 0.0 : number_in(reader, row, columns[i]));
        }
        if (request.row_details) {
            table.included.push_back(excluded ? 0 : 1);
            table.lines.push_back(row.line);
        }
    }
    for (const auto &condition : conditions) {
        if (!condition.matched) {
            table.unmatched_conditions.push_back(condition.text);
        }
    }
    return table;
}

NumericColumns read_numeric_csv_file(const std::string &path, const CsvDialect &dialect,
                                     const ColumnRequest &request)
{
    std::ifstream file = open_csv_file(path);
    // The reader keeps a reference to the stream, so file has to live until the rows are read.
    CsvReader reader(file, csv_source_name(path), dialect);
    return read_numeric_columns(reader, request);
}

void add_missing_count(Table &fields, const std::string &label, std::int64_t rows)
{
    // The column and its field are appended together to stay aligned. The record must already have
    // a row, as front() needs one.
    if (rows > 0) {
        fields.columns.push_back({"missing", label});
        fields.rows.front().emplace_back(std::in_place_type<std::int64_t>, rows);
    }
}

} // namespace zeptrend
