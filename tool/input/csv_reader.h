// A strict reader of comma-separated text, one row at a time: a header row of
// unique, non-empty column names, then rows with exactly as many fields, split
// as csv_record.h says (quoted fields may span lines; spaces around a field
// are dropped); rows end with LF or CRLF, the last line may lack its line
// end, and blank lines are allowed only at the end. Every error names the
// source, the line and the column (the 1-based field number) where it was
// found. Only the row being read is held in memory.
//
// The dialects that spreadsheets, R and pandas write are read too: ',', ';'
// or a tab between fields (taken from the header row unless given), a
// decimal comma in numbers, and a first column of row names, whose header
// field is empty (R's write.csv, pandas' to_csv), which is left out.
#ifndef ZEPTREND_CSV_READER_H
#define ZEPTREND_CSV_READER_H

#include <fstream>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeptrend {

struct CsvDialect {
    char delimiter = 0;         // ',', ';' or '\t'; 0: the one the header row uses
    bool decimal_comma = false; // numbers are written 1,5 (never with ',' between fields)
};

// The delimiter that `header_line` uses: of ',', ';' and tab the one it holds
// most often outside quotes; ',' when it holds none.
char detect_delimiter(std::string_view header_line);

// `field` as a finite number, with a decimal point or, in a file of decimal
// commas, a decimal comma; nothing when it is not one.
std::optional<double> number_in_field(std::string_view field, const CsvDialect &dialect);

// For a message that refuses `field` as a number: what to change when it is
// one in the other decimal form ("; ..."), "" when it is none.
std::string decimal_form_hint(std::string_view field, const CsvDialect &dialect);

// Whether a field (trimmed) stands for a missing value, as R and pandas
// write one: empty, NA or NaN, or one of `tokens` (--na).
bool is_missing_value(std::string_view field, const std::vector<std::string> &tokens);

struct CsvRow {
    int line = 0; // line of the text on which the row starts, from 1
    std::vector<std::string> fields;
};

class CsvReader {
public:
    // Reads the header row from `in`; `source` names the text in messages.
    // Throws DataError, and UsageError for a decimal comma in a file whose
    // fields are separated by commas.
    CsvReader(std::istream &in, std::string source, CsvDialect dialect = {});

    const std::string &source() const { return source_; }
    const std::vector<std::string> &header() const { return header_; }
    const CsvDialect &dialect() const { return dialect_; }

    // "SOURCE, line N, column C ("NAME")" of the header's column `column`,
    // C counted as the file counts its fields, a column of row names too.
    std::string field_location(int line, std::size_t column) const;

    // For a message about the header: when it split into one column, which
    // delimiter split it and how to name another ("; ..."); "" otherwise.
    std::string delimiter_hint() const;

    // Reads the next row into `row`; false after the last one. Throws
    // DataError.
    bool next(CsvRow &row);

private:
    bool next_line(std::string &line);
    bool only_blank_lines_follow();
    CsvRow read_row(std::string first_line);
    std::string delimiter_named_hint() const;

    std::istream &in_;
    std::string source_;
    CsvDialect dialect_;
    bool row_names_ = false; // the first column holds row names and is left out
    bool delimiter_guessed_ = false;
    std::vector<std::string> header_;
    int line_number_ = 0;
};

// The file at `path`, opened for a CsvReader; "-" is standard input. Throws
// DataError when it cannot be opened.
std::ifstream open_csv_file(const std::string &path);

// DataError when the program was started with its standard input closed,
// which would otherwise read as an empty file.
void check_standard_input_open();

// How messages name the file at `path`.
std::string csv_source_name(const std::string &path);

} // namespace zeptrend

#endif
