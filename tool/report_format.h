// Writing a report as an aligned text table, as CSV or as JSON.
//
// - table: each table under its title, numbers to six significant digits,
//   empty cells as "-", flags as yes or no; a record of fields as one "label  value" line each.
// - csv: each table as a header row of keys and its rows, tables separated by
//   one empty line; numbers in the shortest form that reads back exactly,
//   empty cells empty.
// - json: one object with a member per table: an array of objects for a table
//   of rows, an object for a record of fields; empty cells are null.
// - records: the store's record format, each table's rows as records of the
//   kind that the table's name is, under a comment that names their fields;
//   fields as in csv.
#ifndef ZEPTREND_REPORT_FORMAT_H
#define ZEPTREND_REPORT_FORMAT_H

#include "chart/number_text.h"
#include "report.h"

#include <ostream>
#include <string>

namespace zeptrend {

enum class OutputFormat { table, csv, json, records };

void write_report(std::ostream &out, const Report &report, OutputFormat format);

} // namespace zeptrend

#endif
