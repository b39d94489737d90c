// One record of a comma-separated file, as the database library's import and
// zeptrend's reader both take it: fields split at commas (or at another
// delimiter, such as ';' or a tab); a field may be enclosed in double quotes,
// inside which delimiters and line breaks are text and "" stands for one
// quote; spaces and tabs around a field are dropped (a tab only where it is
// not the delimiter), inside quotes they are kept. The callers split their
// files into lines (LF or CRLF) and say what a line is to them.
#ifndef ZEP_CSV_RECORD_H
#define ZEP_CSV_RECORD_H

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zep_csv {

// The UTF-8 byte-order mark, which may open a file and is no part of it.
inline constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// What is wrong with a record, and the number of the field, from 1, where it
// was found.
class RecordError : public std::runtime_error {
public:
    RecordError(std::size_t field, const std::string &reason)
        : std::runtime_error(reason), field_(field)
    {
    }
    std::size_t field() const { return field_; }

private:
    std::size_t field_;
};

// `text` without the spaces and tabs around it.
std::string_view trimmed(std::string_view text);

// The fields of `record`: a line or, where a quoted field holds line breaks,
// lines joined with "\n" (a record goes on on the next line as long as it
// holds an odd number of quotes). Throws RecordError for a record that ends
// inside a quoted field, text after a closing quote, a quote inside an
// unquoted field and a carriage return outside quotes.
std::vector<std::string> split_record(std::string_view record, char delimiter = ',');

// The same split without a string per field: the fields are views into the
// record or, for quoted fields with doubled quotes, into the splitter's own
// buffer. They stay valid until the next split or until the record goes.
class RecordSplitter {
public:
    explicit RecordSplitter(char delimiter = ',') : delimiter_(delimiter) {}
    // Throws RecordError as split_record does.
    const std::vector<std::string_view> &split(std::string_view record);

private:
    char delimiter_;
    std::vector<std::string_view> fields_;
    std::string unescaped_;
};

// `text` without a '+' in front of its first digit (or decimal point), which
// std::from_chars does not take.
std::string_view without_plus_sign(std::string_view text);

// `text` as a finite double: decimal, with an optional sign and exponent, and
// nothing else, rounded to the nearest double (a number too close to zero
// for one is a zero of its sign). Nothing when it is not one, or when it
// lies beyond the largest double.
std::optional<double> finite_number(std::string_view text);

} // namespace zep_csv

#endif
