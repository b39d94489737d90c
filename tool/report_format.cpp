/*
 * Renders a report, a list of tables whose cells are variants, in the format that write_report
 * picks. Each format turns a cell into text through its own visitor, except that CSV and records
 * share csv_field and write_csv_row. Text cells pass through zep_text on the way out, as printable
 * text for the aligned table and as valid UTF-8 elsewhere. Only the text and JSON writers look at
 * a table's layout, and a table of fields must hold a row because they read its first one
 * unchecked.
 */
#include "report_format.h"

#include "chart/number_text.h"
#include "safe_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace zeptrend {

namespace {

constexpr int table_digits = 6;
constexpr const char *empty_cell_text = "-";
constexpr const char *column_gap = "  ";

// A list in a text table and a CSV field: its numbers apart by spaces, "" for
// none.
std::string spaced(const NumberList &list)
{
    std::string text;
    for (const std::int64_t number : list) {
        if (!text.empty()) {
            text += ' ';
        }
        text += std::to_string(number);
    }
    return text;
}

// With `scientific_below_one`, a value such as 0.00025 is written in scientific form, while 0 and
// values of magnitude 1 or more take the ordinary rounded form.
std::string table_cell_text(const Cell &cell, bool scientific_below_one = false)
{
    const double *number = std::get_if<double>(&cell);
    if (scientific_below_one && number != nullptr && *number != 0.0 && std::fabs(*number) < 1.0) {
        return scientific_number_text(*number, table_digits);
    }
    struct Visitor {
        std::string operator()(std::monostate) const { return empty_cell_text; }
        std::string operator()(bool value) const { return value ? "yes" : "no"; }
        std::string operator()(std::int64_t value) const { return std::to_string(value); }
        std::string operator()(double value) const
        {
            return rounded_number_text(value, table_digits);
        }
        std::string operator()(const std::string &text) const { return zep_text::printable(text); }
        std::string operator()(const NumberList &list) const { return spaced(list); }
    };
    return std::visit(Visitor{}, cell);
}

// Empty cells and number lists count as right-aligned too, so a gap in a column of numbers does
// not turn the column to the left.
bool right_aligned(const Cell &cell)
{
    return !std::holds_alternative<std::string>(cell) && !std::holds_alternative<bool>(cell);
}

// The characters of printable text, which is valid UTF-8: its bytes other
// than those that continue a character.
std::size_t width_of(const std::string &text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // Continuation bytes have the bits 10xxxxxx: "é" is the bytes C3 A9, of which A9 is
        // skipped, so its width is 1.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string padded(const std::string &text, std::size_t width, bool right)
{
    const std::size_t size = width_of(text);
    // The sizes are unsigned, so text wider than `width` has to be caught before the subtraction
    // wraps round. A width of 0 therefore means no padding.
    const std::string fill(width > size ? width - size : 0, ' ');
    return right ? fill + text : text + fill;
}

// Works in two passes, because the first line can be padded only once the widest cell of each
// column is known. Each row needs exactly as many cells as the table has columns: a longer one
// would index past `widths`, a shorter one past its own texts in `write_line`.
void write_text_rows(std::ostream &out, const Table &table)
{
    std::vector<std::size_t> widths;
    for (const auto &column : table.columns) {
        widths.push_back(width_of(zep_text::printable(column.label)));
    }
    // A column is right-aligned, heading included, when its cells are numbers.
    std::vector<bool> right(table.columns.size(), true);
    std::vector<std::vector<std::string>> texts;
    for (const auto &row : table.rows) {
        auto &line = texts.emplace_back();
        for (std::size_t c = 0; c < row.size(); ++c) {
            line.push_back(table_cell_text(row[c], table.columns[c].scientific_below_one));
            widths[c] = std::max(widths[c], width_of(line.back()));
            // One text or flag cell is enough to turn the whole column to the left; a column
            // without rows stays right-aligned.
            right[c] = right[c] && right_aligned(row[c]);
        }
    }
    auto write_line = [&](auto text_of) {
        std::string line;
        for (std::size_t c = 0; c < widths.size(); ++c) {
            line += (c == 0 ? "" : column_gap) + padded(text_of(c), widths[c], right[c]);
        }
        // Drops the padding after the last visible character. For a line of blanks alone the
        // search gives npos, and npos + 1 is 0, so the whole line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        out << line << '\n';
    };
    write_line([&](std::size_t c) { return zep_text::printable(table.columns[c].label); });
    for (const auto &line : texts) {
        write_line([&](std::size_t c) { return line[c]; });
    }
}

// Measures all labels and values first, then writes one line per column from the table's first
// row.
void write_text_fields(std::ostream &out, const Table &table)
{
    std::size_t label_width = 0;
    std::size_t value_width = 0;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        label_width = std::max(label_width, width_of(zep_text::printable(table.columns[c].label)));
        // This measures the same text that the loop below writes, so both calls to table_cell_text
        // must keep the same arguments or the numbers lose their alignment.
        value_width = std::max(value_width, width_of(table_cell_text(table.rows.front()[c])));
    }
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const Cell &cell = table.rows.front()[c];
        out << padded(zep_text::printable(table.columns[c].label), label_width, false) << column_gap
            << padded(table_cell_text(cell), right_aligned(cell) ? value_width : 0,
                      right_aligned(cell))
            << '\n';
    }
}

void write_text(std::ostream &out, const Report &report)
{
    bool first = true;
    for (const auto &table : report.tables) {
        out << (first ? "" : "\n") << zep_text::printable(table.title) << '\n';
        first = false;
        if (table.layout == TableLayout::fields) {
            write_text_fields(out, table);
        } else {
            write_text_rows(out, table);
        }
    }
}

// An empty cell and an empty string both become an empty field, so a reader of the CSV cannot tell
// them apart.
std::string csv_field(const Cell &cell)
{
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool value) const { return value ? "true" : "false"; }
        std::string operator()(std::int64_t value) const { return std::to_string(value); }
        std::string operator()(double value) const { return exact_number_text(value); }
        std::string operator()(const NumberList &list) const { return spaced(list); }
        std::string operator()(const std::string &raw) const
        {
            // The text is repaired before it is examined, so the decision to quote is made on the
            // characters that are written.
            const std::string text = zep_text::valid_utf8(raw);
            // A reader drops spaces and tabs around a field that is not quoted.
            const auto blank = [](char c) { return c == ' ' || c == '\t'; };
            const bool needs_quotes =
                text.find_first_of(",\"\r\n") != std::string::npos ||
                (!text.empty() && (blank(text.front()) || blank(text.back())));
            if (!needs_quotes) {
                return text;
            }
            std::string quoted = "\"";
            for (const char c : text) {
                // A quote inside a quoted field is doubled: a"b becomes "a""b".
                quoted += c == '"' ? "\"\"" : std::string(1, c);
            }
            return quoted + "\"";
        }
    };
    return std::visit(Visitor{}, cell);
}

// One line of CSV fields, after `lead` (which is written as it is).
void write_csv_row(std::ostream &out, const std::string &lead, const std::vector<Cell> &row)
{
    out << lead;
    for (std::size_t c = 0; c < row.size(); ++c) {
        // The first field takes a comma only after a lead: the cells 1 and 2 give "1,2" alone and
        // "x,1,2" after the lead "x".
        out << (c == 0 && lead.empty() ? "" : ",") << csv_field(row[c]);
    }
    out << '\n';
}

// The keys become text cells so that a heading with a comma or a quote is escaped by csv_field
// like any other field.
std::vector<Cell> header_of(const Table &table)
{
    std::vector<Cell> header;
    for (const auto &column : table.columns) {
        header.emplace_back(column.key);
    }
    return header;
}

void write_csv(std::ostream &out, const Report &report)
{
    bool first = true;
    for (const auto &table : report.tables) {
        out << (first ? "" : "\n");
        first = false;
        write_csv_row(out, "", header_of(table));
        for (const auto &row : table.rows) {
            write_csv_row(out, "", row);
        }
    }
}

// A record line starts with its kind; lines that start with # are comments.
void write_records(std::ostream &out, const Report &report)
{
    for (const auto &table : report.tables) {
        // The table's name stands in the place of the kind, so the keys in this comment line up
        // with the fields of the records below it.
        write_csv_row(out, "# " + table.name, header_of(table));
        for (const auto &row : table.rows) {
            write_csv_row(out, table.name, row);
        }
    }
}

nlohmann::ordered_json json_value(const Cell &cell)
{
    struct Visitor {
        nlohmann::ordered_json operator()(std::monostate) const { return nullptr; }
        nlohmann::ordered_json operator()(bool value) const { return value; }
        nlohmann::ordered_json operator()(std::int64_t value) const { return value; }
        nlohmann::ordered_json operator()(double value) const
        {
            // A negative zero would otherwise appear as -0.0. Values that are not finite become
            // null when the document is dumped.
            return without_negative_zero(value);
        }
        nlohmann::ordered_json operator()(const std::string &text) const
        {
            // The JSON library's dump throws on invalid UTF-8, so one bad byte in a name would
            // otherwise lose the whole document.
            return zep_text::valid_utf8(text);
        }
        nlohmann::ordered_json operator()(const NumberList &list) const { return list; }
    };
    return std::visit(Visitor{}, cell);
}

// Members keep the order of the columns. If two columns have the same key, the later cell replaces
// the earlier one.
nlohmann::ordered_json json_record(const Table &table, const std::vector<Cell> &row)
{
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    for (std::size_t c = 0; c < row.size(); ++c) {
        // Keys are names too: a characteristic's name keys its value column.
        record[zep_text::valid_utf8(table.columns[c].key)] = json_value(row[c]);
    }
    return record;
}

// Keyed rows as one object: each row's first cell names the record of
// the others.
nlohmann::ordered_json json_keyed(const Table &table)
{
    // A table without the first column, so that index c of a shortened row still meets its own
    // key. Its rows stay empty because json_record reads only the columns.
    const Table others{table.name,
                       table.title,
                       TableLayout::rows,
                       {table.columns.begin() + 1, table.columns.end()},
                       {}};
    nlohmann::ordered_json members = nlohmann::ordered_json::object();
    for (const auto &row : table.rows) {
        // The first cell must hold a string, or std::get throws. A repeated name replaces the
        // record written before it.
        members[zep_text::valid_utf8(std::get<std::string>(row.front()))] =
            json_record(others, {row.begin() + 1, row.end()});
    }
    return members;
}

void write_json(std::ostream &out, const Report &report)
{
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    for (const auto &table : report.tables) {
        if (table.layout != TableLayout::rows) {
            nlohmann::ordered_json members = table.layout == TableLayout::fields
                                                 ? json_record(table, table.rows.front())
                                                 : json_keyed(table);
            // A table without a name puts its members directly into the top-level object, where
            // they replace members of the same name that earlier tables left.
            if (table.name.empty()) {
                document.update(members);
            } else {
                document[table.name] = std::move(members);
            }
            continue;
        }
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (const auto &row : table.rows) {
            rows.push_back(json_record(table, row));
        }
        document[table.name] = std::move(rows);
    }
    out << document.dump(2) << '\n';
}

} // namespace

void write_report(std::ostream &out, const Report &report, OutputFormat format)
{
    switch (format) {
    case OutputFormat::table:
        write_text(out, report);
        break;
    case OutputFormat::csv:
        write_csv(out, report);
        break;
    case OutputFormat::json:
        write_json(out, report);
        break;
    case OutputFormat::records:
        write_records(out, report);
        break;
    }
}

} // namespace zeptrend
