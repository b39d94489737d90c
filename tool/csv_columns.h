// The columns of a CSV table that a command uses: found by name, their
// fields read as finite numbers, and the rows that --exclude-where leaves
// out.
#ifndef ZEPTREND_CSV_COLUMNS_H
#define ZEPTREND_CSV_COLUMNS_H

#include "csv_reader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zeptrend {

// Index of the column called `name`; DataError naming the columns there are
// when there is none.
std::size_t column_index(const CsvTable &table, const std::string &name);

// Every row's field of the column called `name`, as a finite number (spaces
// around it are allowed). DataError with line and column for a field that is
// not one. With `included`, only the rows whose flag is nonzero are read and
// the others give 0. At most INT32_MAX rows, as the library counts in 32 bits.
std::vector<double> numeric_column(const CsvTable &table, const std::string &name,
                                   const std::vector<int32_t> *included = nullptr);

// One flag per row: 1 to include it, 0 for a row whose field in COL equals
// VALUE (compared as text, spaces around the field ignored) for any of the
// conditions "COL=VALUE". UsageError for a condition without "=".
std::vector<int32_t> include_flags(const CsvTable &table,
                                   const std::vector<std::string> &exclude_conditions);

} // namespace zeptrend

#endif
