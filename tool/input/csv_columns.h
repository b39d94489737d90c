// The columns of a CSV file that a command uses: found by name in the header,
// their fields parsed as finite numbers while the rows are read, and the rows
// that --exclude-where leaves out. Only the numbers asked for are kept, so a
// command needs memory for its numbers, not for the file.
#ifndef ZEPTREND_CSV_COLUMNS_H
#define ZEPTREND_CSV_COLUMNS_H

#include "csv_reader.h"
#include "report.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zeptrend {

// What a missing value (is_missing_value) in a numeric column does: it is
// refused as no number, or its row is left out and counted.
enum class MissingValues { refused, left_out };

struct ColumnRequest {
    std::vector<std::string> numeric;            // the columns to read as numbers
    std::vector<std::string> exclude_conditions; // "COL=VALUE": rows to leave out
    bool row_details = false;                    // keep each row's line and include flag
    MissingValues missing = MissingValues::refused;
    std::vector<std::string> missing_tokens = {}; // besides NA, NaN and the empty field
};

struct NumericColumns {
    // Per column of the request, in its order, one number per row; 0 in a
    // row that a condition leaves out, whose fields are not read.
    std::vector<std::vector<double>> values;
    std::vector<int32_t> included; // with row_details: per row, 1 or 0 if left out
    std::vector<int32_t> lines;    // with row_details: per row, the line it starts on
    std::vector<std::string> unmatched_conditions; // COL=VALUE of each that left no row out
    // With MissingValues::left_out: the rows left out for a missing value in
    // a numeric column (kept, as 0 and not included, with row_details;
    // otherwise not in the values), and where the first of them is.
    std::int64_t rows_with_missing = 0;
    std::string first_missing; // "FILE, line N, column C ("NAME")"
};

// Reads the rest of `reader`'s rows. A row is left out when its field in COL
// equals VALUE for any of the conditions (spaces around the field ignored;
// as numbers when both are numbers in the reader's dialect, otherwise as
// text); the other rows' fields in the numeric columns must be
// finite numbers (spaces around them allowed). Throws UsageError for a
// condition without "=", DataError for a column that is not in the header
// (naming those that are), for a field that is not a number (with its line
// and column) and beyond INT32_MAX rows, as the library counts in 32 bits.
NumericColumns read_numeric_columns(CsvReader &reader, const ColumnRequest &request);

// The same for the CSV file at `path` ("-": standard input) in `dialect`.
NumericColumns read_numeric_csv_file(const std::string &path, const CsvDialect &dialect,
                                     const ColumnRequest &request);

// Adds the number of rows left out for missing values to a record of
// fields, under the key "missing", when there were any.
void add_missing_count(Table &fields, const std::string &label, std::int64_t rows);

} // namespace zeptrend

#endif
