/*
 * Parses a CSV text that is held in memory as a whole into a header and its rows. read_csv_file
 * loads the file in one piece and passes it to parse_csv, which walks it with a single LineCursor.
 * next_row takes as many lines from that cursor as a record needs, so the header and the data rows
 * go through the same quote handling. The first error ends the parse with an exception, so a table
 * that is returned holds the complete text.
 */
#include "csv_reader.h"

#include "csv_record.h"
#include "tool_errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace zeptrend {

namespace {

[[noreturn]] void fail(const std::string &source, int line, std::size_t column,
                       const std::string &reason)
{
    throw DataError(source + ", line " + std::to_string(line) + ", column " +
                    std::to_string(column) + ": " + reason);
}

// The lines of a text, each without its line end (LF or CRLF), after a
// byte-order mark.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : text_(text)
    {
        // Left in place, the mark would become part of the first column's name.
        if (text_.starts_with(zep_csv::byte_order_mark)) {
            pos_ = zep_csv::byte_order_mark.size();
        }
    }

    bool at_end() const { return pos_ >= text_.size(); }

    // The next line; number() is then its number, from 1.
    std::string_view next()
    {
        // Without a further LF, find gives npos and min turns that into the end of the text. For
        // "a\n", end is 1 and pos_ becomes 2, the size, so no empty line follows the last LF.
        const std::size_t end = std::min(text_.find('\n', pos_), text_.size());
        std::string_view line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        ++number_;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        return line;
    }

    int number() const { return number_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    int number_ = 0;
};

std::size_t quote_count(std::string_view line)
{
    return static_cast<std::size_t>(std::count(line.begin(), line.end(), '"'));
}

// One row: its first line and, while a quoted field holds a line break, the
// lines after it.
CsvRow next_row(LineCursor &lines, const std::string &source)
{
    std::string_view line = lines.next();
    CsvRow row{lines.number(), {}};
    if (zep_csv::trimmed(line).empty()) {
        fail(source, row.line, 1, "empty line");
    }
    std::string record(line);
    for (std::size_t quotes = quote_count(line); quotes % 2 == 1 && !lines.at_end();) {
        line = lines.next();
        record += '\n';
        record += line;
        quotes += quote_count(line);
    }
    try {
        row.fields = zep_csv::split_record(record);
    } catch (const zep_csv::RecordError &error) {
        fail(source, row.line, error.field(), error.what());
    }
    return row;
}

} // namespace

CsvTable parse_csv(std::string_view text, const std::string &source)
{
    LineCursor lines(text);
    if (lines.at_end()) {
        throw DataError(source + ": the file is empty; a header row is expected");
    }
    CsvTable table{source, {}, {}};
    CsvRow header = next_row(lines, source);
    std::set<std::string> names;
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        const std::string &name = header.fields[i];
        if (name.empty()) {
            fail(source, header.line, i + 1, "empty column name in the header row");
        }
        if (!names.insert(name).second) {
            fail(source, header.line, i + 1, "column name \"" + name + "\" appears twice");
        }
    }
    table.header = std::move(header.fields);
    while (!lines.at_end()) {
        CsvRow row = next_row(lines, source);
        const std::size_t expected = table.header.size();
        if (row.fields.size() != expected) {
            // Points at the first field that is absent or too many: with three expected, two
            // fields give column 3 and five give column 4.
            fail(source, row.line, std::min(row.fields.size(), expected) + 1,
                 std::to_string(row.fields.size()) + " fields, but the header has " +
                     std::to_string(expected));
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

CsvTable read_csv_file(const std::string &path)
{
    // With an error code the folder test does not throw; a path it cannot examine goes on to the
    // open below, which reports it.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        throw DataError("cannot read " + path + ": it is a folder");
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw DataError("cannot open " + path + ": " + std::strerror(errno));
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        throw DataError("cannot read " + path);
    }
    return parse_csv(text.str(), path);
}

} // namespace zeptrend
