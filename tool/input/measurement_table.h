// A plain table of measurements, as a gauge, a spreadsheet, R or pandas
// writes it, turned into the subgroups that ImportMeasurements stores: one
// row per measurement, a column per characteristic (or a characteristic
// column and a value column), optionally a time-stamp column and a subgroup
// column.
#ifndef ZEPTREND_MEASUREMENT_TABLE_H
#define ZEPTREND_MEASUREMENT_TABLE_H

#include "csv_reader.h"
#include "process_store.h"
#include "time_keys.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeptrend {

struct CharacteristicSettings {
    std::optional<std::string> unit;
    std::optional<double> upper_limit;
    std::optional<double> lower_limit;
    std::optional<double> target;
};

// The key unit of interval keys that follow the subgroups' order, the time
// column giving only their time stamps.
inline constexpr std::string_view order_keys = "order";

struct TableImportOptions {
    std::string table_path; // "-": standard input
    CsvDialect dialect;
    std::string time_column; // "": subgroups keyed by their order
    std::string time_format; // strptime's form of the times; "": ISO 8601
    std::vector<std::string> value_columns;
    std::string characteristic_column; // the long form, with value_column
    std::string value_column;
    std::string subgroup_column;        // subgroups by label,
    int32_t subgroup_size = 0;          // or by n consecutive rows,
    std::string subgroup_every;         // or by period ("1h"); else one value each
    int week_start = zep_time::monday;  // periods of whole weeks begin on this day
    std::string inspection_size_column; // each subgroup's inspection size; "": none
    std::string key_unit = "minute";    // or order_keys
    std::string key_origin = "1970-01-01T00:00:00Z";
    CharacteristicSettings settings; // for every characteristic of the table
    // For the characteristic of one --values column each, over `settings`.
    std::map<std::string, CharacteristicSettings> column_settings;
    std::string characteristics_path;        // a CSV of name and settings per characteristic
    std::vector<std::string> missing_tokens; // besides NA, NaN and the empty field
};

struct MeasurementBatch {
    std::vector<PROCESS_MEASURED_CHARACTERISTIC> characteristics;
    std::vector<PROCESS_MEASURED_SUBGROUP> subgroups;
    std::vector<double> inspection_sizes; // per subgroup, 0.0 without one; empty: none given
    std::vector<double> values;
    std::vector<int64_t> missing; // per characteristic, the missing values skipped
    int64_t rows = 0;
    int32_t subgroup_seconds = 0; // > 0: subgroups by periods of this length
    std::string subgroup_origin;  // from this time stamp (UTC)
};

// The table of `reader` as subgroups. A subgroup's time stamp and interval key
// are those of its first measured value (the store keys them in order for
// order_keys); without a time column, every subgroup has the time stamp
// `import_time`. Missing values are skipped and counted. A subgroup's
// inspection size is that of its rows, which must agree; a row whose size
// is missing (empty, NA or a token of --na) gives none. Throws DataError
// naming the file, line and column of a field that is not a number or not a
// time stamp, of an inspection size that is not a positive finite number or
// differs from that of its subgroup's first row, or of a time beyond the
// 32-bit keys or the years 0000 to 9999, and UsageError for columns or
// options that do not fit together.
MeasurementBatch read_measurement_table(CsvReader &reader, const TableImportOptions &options,
                                        const std::string &import_time);

// The settings per characteristic from a CSV file (in the table's dialect)
// with a column "name" and any of "unit", "lower_limit", "upper_limit" and
// "target" (an empty field: not given), applied over those of the options.
// Rows of characteristics that the table does not hold are ignored. Throws
// DataError for a field that is no number and for limits and a target that
// do not fit together.
void apply_characteristics_file(CsvReader &reader, MeasurementBatch &batch);

} // namespace zeptrend

#endif
