/*
 * Builds Python objects from a report's tables: cells become plain Python values, rows become
 * instances of frozen dataclasses made at run time, and tables become records, lists or
 * DataFrames. The dataclasses are shared through a dictionary in the zeptrend module, so that
 * module must be importable by the time the first record is made. Everything that creates objects
 * here needs the interpreter's lock.
 */
#include "report_objects.h"

#include <pybind11/stl.h>

#include <cctype>
#include <vector>

namespace py = pybind11;
using namespace pybind11::literals;

namespace zeptrend::python {

namespace {

// "anderson_darling" -> "AndersonDarling".
std::string class_name_of(const std::string &name)
{
    std::string out;
    // Set at the start and after each underscore, which is itself dropped, so the next letter is
    // raised.
    bool upper = true;
    for (const char c : name) {
        if (c == '_') {
            upper = true;
            continue;
        }
        out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return out;
}

// A JSON name as a Python field name: a keyword ("import") takes a
// trailing underscore, as PEP 8 has it.
std::string field_name(const std::string &key)
{
    const bool keyword = py::module_::import("keyword").attr("iskeyword")(key).cast<bool>();
    return keyword ? key + "_" : key;
}

// One dataclass per name and field list, made once and kept in the
// module, so that records of one kind share their class.
py::object record_class(const std::string &name, const std::vector<std::string> &fields)
{
    // The key holds the fields as a tuple because a list cannot be a dictionary key. The same name
    // with other fields makes a second class of that name.
    py::dict classes = py::module_::import("zeptrend").attr("_record_classes");
    py::tuple key = py::make_tuple(name, py::tuple(py::cast(fields)));
    if (classes.contains(key)) {
        return classes[key];
    }
    py::list field_types;
    const py::object any = py::module_::import("typing").attr("Any");
    for (const std::string &field : fields) {
        field_types.append(py::make_tuple(field, any));
    }
    py::object made = py::module_::import("dataclasses")
                          .attr("make_dataclass")(name, field_types, "frozen"_a = true);
    // Makes the class show as one of zeptrend's, not of the module that built it.
    made.attr("__module__") = "zeptrend";
    classes[key] = made;
    return made;
}

py::object record_of(const std::string &class_name, const std::vector<Column> &columns,
                     const std::vector<Cell> &row, std::size_t first)
{
    std::vector<std::string> fields;
    py::dict values;
    for (std::size_t c = first; c < columns.size(); ++c) {
        fields.push_back(field_name(columns[c].key));
        // Takes the name from `fields` after field_name changed it: the constructor accepts only
        // the exact names of the class's fields.
        values[py::str(fields.back())] = value_of(row[c]);
    }
    return record_class(class_name, fields)(**values);
}

} // namespace

py::object table_object(const Table &table)
{
    switch (table.layout) {
    case TableLayout::fields:
        // A record comes from the first row alone, so a table of this layout must have one.
        return record_of(class_name_of(table.name), table.columns, table.rows.front(), 0);
    case TableLayout::keyed: {
        const std::string row_class = class_name_of(table.columns.front().key) + "Row";
        std::vector<std::string> fields;
        py::dict members;
        for (const auto &row : table.rows) {
            // The first cell names the member and must hold text; std::get throws for any other
            // type. The record then starts at column 1, so the name is not repeated in it.
            const std::string member = field_name(std::get<std::string>(row.front()));
            fields.push_back(member);
            members[py::str(member)] = record_of(row_class, table.columns, row, 1);
        }
        return record_class(class_name_of(table.name), fields)(**members);
    }
    case TableLayout::rows:
        break;
    }
    py::list rows;
    const std::string row_class = class_name_of(table.name) + "Row";
    for (const auto &row : table.rows) {
        rows.append(record_of(row_class, table.columns, row, 0));
    }
    return rows;
}

py::object value_of(const Cell &cell)
{
    // One overload per type of cell: the visit stops compiling when Cell gains a type that none of
    // them takes.
    struct {
        py::object operator()(std::monostate) const { return py::none(); }
        py::object operator()(bool value) const { return py::bool_(value); }
        py::object operator()(std::int64_t value) const { return py::int_(value); }
        py::object operator()(double value) const { return py::float_(value); }
        py::object operator()(const std::string &text) const { return py::str(text); }
        py::object operator()(const NumberList &list) const { return py::cast(list); }
    } visitor;
    return std::visit(visitor, cell);
}

py::object report_object(const Report &report, const std::string &class_name)
{
    std::vector<std::string> fields;
    py::dict members;
    const auto add = [&](const std::string &name, py::object value) {
        fields.push_back(field_name(name));
        members[py::str(fields.back())] = std::move(value);
    };
    for (const Table &table : report.tables) {
        // A table without a name has its members in the document itself.
        if (!table.name.empty()) {
            add(table.name, table_object(table));
            continue;
        }
        // The unnamed table must come out as a record, since dataclasses.fields refuses a list.
        // Its names have been through field_name already and are used as they are: fields n and
        // mean followed by a table ppm give n, mean, ppm.
        py::object inner = table_object(table);
        for (const auto &field : py::module_::import("dataclasses").attr("fields")(inner)) {
            const std::string name = py::str(field.attr("name"));
            members[py::str(name)] = inner.attr(name.c_str());
            fields.push_back(name);
        }
    }
    return record_class(class_name, fields)(**members);
}

py::object frame_of(const Table &table)
{
    // Turns rows into columns, as the DataFrame constructor takes them; a table without rows still
    // gives each column, with an empty list.
    py::dict columns;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        py::list cells;
        for (const auto &row : table.rows) {
            cells.append(value_of(row[c]));
        }
        columns[py::str(table.columns[c].key)] = cells;
    }
    // Passed as "columns" to fix the order of the columns by the table and not by the dictionary.
    py::list order;
    for (const auto &column : table.columns) {
        order.append(column.key);
    }
    return py::module_::import("pandas").attr("DataFrame")(columns, "columns"_a = order);
}

const Table *table_named(const Report &report, const std::string &name)
{
    for (const Table &table : report.tables) {
        if (table.name == name) {
            // Points into `report`, so it is valid only as long as the report lives and its tables
            // stay in place.
            return &table;
        }
    }
    return nullptr;
}

} // namespace zeptrend::python
