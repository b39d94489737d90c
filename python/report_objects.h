// A presenter's report as Python objects with the tool's JSON names and
// shape: a record of fields as a frozen dataclass with a field per column,
// a table of rows as a list of such records or as a pandas DataFrame, a
// table of named rows as a record of records. Empty cells are None.
#ifndef ZEPTREND_PYTHON_REPORT_OBJECTS_H
#define ZEPTREND_PYTHON_REPORT_OBJECTS_H

#include "report.h"

#include <pybind11/pybind11.h>

#include <string>

namespace zeptrend::python {

pybind11::object value_of(const Cell &cell);

// One table as the tool's JSON gives it: a record, a list of records, or a
// record of records.
pybind11::object table_object(const Table &table);

// `report` as a dataclass named `class_name` with a field per table, as
// the tool's JSON document has a member per table.
pybind11::object report_object(const Report &report, const std::string &class_name);

// A table of rows as a DataFrame of its columns, in their order.
pybind11::object frame_of(const Table &table);

// The table of `report` named `name`; nullptr when there is none.
const Table *table_named(const Report &report, const std::string &name);

} // namespace zeptrend::python

#endif
