// A strict reader of comma-separated files: a header row of unique, non-empty
// column names, then rows with exactly as many fields, split as csv_record.h
// says (quoted fields may span lines; spaces around a field are dropped);
// rows end with LF or CRLF, and a blank line is an error. Every error names
// the file, the line and the column (the 1-based field number) where it was
// found.
#ifndef ZEPTREND_CSV_READER_H
#define ZEPTREND_CSV_READER_H

#include <string>
#include <string_view>
#include <vector>

namespace zeptrend {

struct CsvRow {
    int line = 0; // line of the file on which the row starts, from 1
    std::vector<std::string> fields;
};

struct CsvTable {
    std::string source; // the file name, for messages
    std::vector<std::string> header;
    std::vector<CsvRow> rows;
};

// Parses `text`; `source` names it in error messages. Throws DataError.
CsvTable parse_csv(std::string_view text, const std::string &source);

// Reads and parses the file at `path`. Throws DataError, also when the file
// cannot be read.
CsvTable read_csv_file(const std::string &path);

} // namespace zeptrend

#endif
