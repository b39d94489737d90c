/*
 * Reads CSV text from a stream record by record, working out the dialect from the header row. The
 * CsvReader constructor consumes the header and settles the delimiter, the row-name column and the
 * column names; next() then relies on these for each data row. Both take physical lines from
 * next_line, which keeps the line count, and hand the first one to read_row, which fetches more
 * lines while a quote is open. Callers see fields without the row names, while messages count
 * columns as the file does.
 */
#include "csv_reader.h"

#include "csv_record.h"
#include "safe_text.h"
#include "tool_errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include <fcntl.h>
#include <unistd.h>

namespace zeptrend {

namespace {

[[noreturn]] void fail(const std::string &source, int line, std::size_t column,
                       const std::string &reason)
{
    throw DataError(source + ", line " + std::to_string(line) + ", column " +
                    std::to_string(column) + ": " + reason);
}

std::size_t quote_count(std::string_view line)
{
    return static_cast<std::size_t>(std::count(line.begin(), line.end(), '"'));
}

} // namespace

char detect_delimiter(std::string_view header_line)
{
    std::size_t commas = 0;
    std::size_t semicolons = 0;
    std::size_t tabs = 0;
    bool quoted = false;
    for (char c : header_line) {
        // Flips at each quote; a doubled quote inside a quoted field flips twice and so leaves the
        // state as it was.
        quoted = quoted != (c == '"');
        if (!quoted) {
            commas += c == ',';
            semicolons += c == ';';
            tabs += c == '\t';
        }
    }
    // A tab must beat the commas but may tie with the semicolons, and a semicolon must beat the
    // commas too. With one comma and one semicolon the answer is the comma.
    if (tabs > commas && tabs >= semicolons) {
        return '\t';
    }
    return semicolons > commas ? ';' : ',';
}

std::optional<double> number_in_field(std::string_view field, const CsvDialect &dialect)
{
    if (!dialect.decimal_comma) {
        return zep_csv::finite_number(field);
    }
    if (field.find('.') != std::string_view::npos) {
        return std::nullopt; // a point in a file of decimal commas groups thousands, or is a slip
    }
    std::string with_point(field);
    // "1,5" becomes "1.5", the form that finite_number reads.
    std::replace(with_point.begin(), with_point.end(), ',', '.');
    return zep_csv::finite_number(with_point);
}

std::string CsvReader::delimiter_named_hint() const
{
    std::string hint = "; the fields were split at ";
    if (dialect_.delimiter == '\t') {
        hint += "tab";
    } else {
        hint.append(1, '\'').append(1, dialect_.delimiter).append(1, '\'');
    }
    hint += delimiter_guessed_ ? " (guessed from the header row)" : " (--delimiter)";
    hint += "; --delimiter names the file's delimiter: ',', ';' or tab";
    return hint;
}

std::string CsvReader::delimiter_hint() const
{
    // A header of one column suggests that the text was split at the wrong character; with more
    // columns the hint would only distract.
    return header_.size() == 1 ? delimiter_named_hint() : "";
}

std::string CsvReader::field_location(int line, std::size_t column) const
{
    // The index counts from 0 and without the row names. Index 0 is therefore column 1, or column
    // 2 in a file with row names.
    return source_ + ", line " + std::to_string(line) + ", column " +
           std::to_string(column + 1 + (row_names_ ? 1 : 0)) + " (\"" +
           zep_text::excerpt(header_[column]) + "\")";
}

bool is_missing_value(std::string_view field, const std::vector<std::string> &tokens)
{
    return field.empty() || field == "NA" || field == "NaN" ||
           std::find(tokens.begin(), tokens.end(), field) != tokens.end();
}

std::string decimal_form_hint(std::string_view field, const CsvDialect &dialect)
{
    CsvDialect other = dialect;
    other.decimal_comma = !dialect.decimal_comma;
    // A file split at commas cannot use decimal commas, as the constructor refuses that pair, so
    // the advice would be of no use there.
    if (dialect.delimiter == ',' || !number_in_field(field, other)) {
        return "";
    }
    return dialect.decimal_comma ? "; with --decimal-comma a number has no decimal point"
                                 : "; give --decimal-comma to read decimal commas";
}

CsvReader::CsvReader(std::istream &in, std::string source, CsvDialect dialect)
    : in_(in), source_(std::move(source)), dialect_(dialect)
{
    // A failure inside the stream, a line outgrowing memory among them, is
    // thrown as it is rather than only marking the stream bad.
    in_.exceptions(std::ios::badbit);
    std::string line;
    if (!next_line(line)) {
        throw DataError(source_ + ": the file is empty; a header row is expected");
    }
    // Removed before the line is split, since the mark would otherwise stick to the first name and
    // hide an empty row-name field.
    if (line.starts_with(zep_csv::byte_order_mark)) {
        line.erase(0, zep_csv::byte_order_mark.size());
    }
    if (dialect_.delimiter == 0) {
        dialect_.delimiter = detect_delimiter(line);
        delimiter_guessed_ = true;
    }
    // Checked after the detection, so that a guessed comma is refused like a given one.
    if (dialect_.decimal_comma && dialect_.delimiter == ',') {
        throw UsageError(source_ + ": --decimal-comma is ambiguous in a file whose fields are "
                                   "separated by commas; give --delimiter ';' or tab");
    }
    CsvRow header;
    try {
        header = read_row(std::move(line));
    } catch (const DataError &error) {
        // A quote error in the header row is often the wrong delimiter's.
        if (std::string_view(error.what()).find("quote") == std::string_view::npos) {
            throw;
        }
        throw DataError(error.what() + delimiter_named_hint());
    }
    // R's write.csv and pandas' to_csv write row names under an empty name.
    row_names_ = header.fields.size() > 1 && header.fields.front().empty();
    // next() drops the same field from each row, so that an index into header_ also fits
    // row.fields.
    if (row_names_) {
        header.fields.erase(header.fields.begin());
    }
    // The set holds views into header.fields, which must stay unchanged until the loop is over;
    // the move to header_ comes after it.
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        const std::string &name = header.fields[i];
        if (name.empty()) {
            fail(source_, header.line, i + 1 + row_names_, "empty column name in the header row");
        }
        if (!names.insert(name).second) {
            fail(source_, header.line, i + 1 + row_names_,
                 "column name \"" + zep_text::excerpt(name) + "\" appears twice");
        }
    }
    header_ = std::move(header.fields);
}

bool CsvReader::next(CsvRow &row)
{
    std::string line;
    if (!next_line(line)) {
        return false;
    }
    if (zep_csv::trimmed(line).empty()) {
        // Kept because the look-ahead moves line_number_ on, while the error has to name the first
        // blank line.
        const int blank_line = line_number_;
        if (only_blank_lines_follow()) {
            return false;
        }
        fail(source_, blank_line, 1, "empty line");
    }
    row = read_row(std::move(line));
    // The row still has its row name here, so the expected count includes it.
    const std::size_t expected = header_.size() + row_names_;
    if (row.fields.size() != expected) {
        fail(source_, row.line, std::min(row.fields.size(), expected) + 1,
             std::to_string(row.fields.size()) + " fields, but the header has " +
                 std::to_string(expected));
    }
    if (row_names_) {
        row.fields.erase(row.fields.begin());
    }
    return true;
}

bool CsvReader::only_blank_lines_follow()
{
    // Consumes the lines it looks at. That loses nothing: the caller either ends the table or
    // throws.
    for (std::string line; next_line(line);) {
        if (!zep_csv::trimmed(line).empty()) {
            return false;
        }
    }
    return true;
}

// The next line without its line end (LF or CRLF); false at the end of the
// text. A text that ends with a line feed has no empty line after it.
bool CsvReader::next_line(std::string &line)
{
    // The constructor made the stream throw on badbit, so a false result here is the end of the
    // text and a read error arrives as an exception. Other exceptions, such as running out of
    // memory, pass through unchanged.
    try {
        if (!std::getline(in_, line)) {
            return false;
        }
    } catch (const std::ios_base::failure &) {
        throw DataError("cannot read " + source_);
    }
    ++line_number_;
    if (line.ends_with('\r')) {
        line.pop_back();
    }
    return true;
}

// One row: its first line and, while a quoted field holds a line break, the
// lines after it.
CsvRow CsvReader::read_row(std::string first_line)
{
    // The caller has just read first_line, so the counter still stands at the row's first line;
    // the loop below moves it on.
    CsvRow row{line_number_, {}};
    if (zep_csv::trimmed(first_line).empty()) {
        fail(source_, row.line, 1, "empty line");
    }
    std::string record = std::move(first_line);
    std::string line;
    // The parity is tested first, so that a complete record does not swallow the line after it.
    // Line breaks inside a field are stored as LF, even when the file has CRLF.
    for (std::size_t quotes = quote_count(record); quotes % 2 == 1 && next_line(line);) {
        record += '\n';
        record += line;
        quotes += quote_count(line);
    }
    try {
        row.fields = zep_csv::split_record(record, dialect_.delimiter);
    } catch (const zep_csv::RecordError &error) {
        fail(source_, row.line, error.field(), error.what());
    }
    return row;
}

void check_standard_input_open()
{
    // Asking for the descriptor's flags fails when it is not open, and reads nothing from it.
    if (fcntl(STDIN_FILENO, F_GETFD) == -1) {
        throw DataError("cannot read standard input: it is closed");
    }
}

std::string csv_source_name(const std::string &path)
{
    return path == "-" ? "standard input" : path;
}

std::ifstream open_csv_file(const std::string &path)
{
    if (path == "-") {
        check_standard_input_open();
        return std::ifstream("/dev/stdin", std::ios::binary);
    }
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        throw DataError("cannot read " + path + ": it is a folder");
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw DataError("cannot open " + path + ": " + std::strerror(errno));
    }
    return file;
}

} // namespace zeptrend
