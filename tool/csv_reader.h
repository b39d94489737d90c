// A strict reader of comma-separated text, one row at a time: a header row of
// unique, non-empty column names, then rows with exactly as many fields, split
// as csv_record.h says (quoted fields may span lines; spaces around a field
// are dropped); rows end with LF or CRLF, and a blank line is an error. Every
// error names the source, the line and the column (the 1-based field number)
// where it was found. Only the row being read is held in memory.
#ifndef ZEPTREND_CSV_READER_H
#define ZEPTREND_CSV_READER_H

#include <fstream>
#include <istream>
#include <string>
#include <vector>

namespace zeptrend {

struct CsvRow {
    int line = 0; // line of the text on which the row starts, from 1
    std::vector<std::string> fields;
};

class CsvReader {
public:
    // Reads the header row from `in`; `source` names the text in messages.
    // Throws DataError.
    CsvReader(std::istream &in, std::string source);

    const std::string &source() const { return source_; }
    const std::vector<std::string> &header() const { return header_; }

    // Reads the next row into `row`; false after the last one. Throws
    // DataError.
    bool next(CsvRow &row);

private:
    bool next_line(std::string &line);
    CsvRow read_row(std::string first_line);

    std::istream &in_;
    std::string source_;
    std::vector<std::string> header_;
    int line_number_ = 0;
};

// The file at `path`, opened for a CsvReader. Throws DataError when it cannot
// be opened.
std::ifstream open_csv_file(const std::string &path);

} // namespace zeptrend

#endif
