// What a command produces, before it is written in one of the output
// formats: named tables of cells.
#ifndef ZEPTREND_REPORT_H
#define ZEPTREND_REPORT_H

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zeptrend {

// A list of whole numbers, such as the rules that a point breaks.
using NumberList = std::vector<std::int64_t>;

// An empty cell (std::monostate) stands for a value that does not exist, such
// as the result of an interval without values.
using Cell = std::variant<std::monostate, bool, std::int64_t, double, std::string, NumberList>;

// A number cell from a copy of `value`: the records of the library are packed,
// and a double of theirs may lie where no reference to it may point.
inline Cell number_cell(double value) { return value; }

// `value` where it was formed, an empty cell where it was not.
inline Cell cell_if(bool formed, double value) { return formed ? Cell(value) : Cell(); }

struct Column {
    std::string key;   // name in CSV headers and JSON keys
    std::string label; // heading in the text table
    // The text table writes its numbers below 1 in magnitude, 0 aside, in
    // scientific form (6.3e-05 rather than 0.000063).
    bool scientific_below_one = false;
};

enum class TableLayout {
    rows,   // any number of rows under the columns
    fields, // exactly one row: a record of named fields
    keyed,  // rows named by their first cell: in JSON one member per row, the
            // record of its other cells
};

struct Table {
    std::string name;  // key of the table in JSON; empty for a record of fields or
                       // keyed rows whose members lie in the JSON document itself
    std::string title; // heading above it in the text table
    TableLayout layout = TableLayout::rows;
    std::vector<Column> columns;
    std::vector<std::vector<Cell>> rows;
};

struct Report {
    std::vector<Table> tables;
};

} // namespace zeptrend

#endif
