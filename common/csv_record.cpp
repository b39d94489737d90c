#include "csv_record.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace zep_csv
{

namespace
{

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Spaces and tabs around a field are dropped, but a tab that separates
// fields is no blank.
void skip_blanks(std::string_view record, std::size_t &at, char delimiter)
{
    while (at < record.size() && is_blank(record[at]) && record[at] != delimiter) {
        ++at;
    }
}

// Reads the quoted field that starts at record[at] == '"'; leaves `at` on the
// comma after it or at the end of the record.
std::string quoted_field(std::string_view record, std::size_t &at, std::size_t number,
                         char delimiter)
{
    std::string field;
    for (++at;; ++at) {
        if (at == record.size()) {
            throw RecordError(number, "a quoted field is not closed");
        }
        if (record[at] != '"') {
            field += record[at];
        } else if (at + 1 < record.size() && record[at + 1] == '"') {
            field += '"';
            ++at;
        } else {
            break;
        }
    }
    ++at;
    skip_blanks(record, at, delimiter);
    if (at < record.size() && record[at] != delimiter) {
        throw RecordError(number, "text after the closing quote");
    }
    return field;
}

// Reads the unquoted field that starts at record[at]; leaves `at` as
// quoted_field does.
std::string unquoted_field(std::string_view record, std::size_t &at, std::size_t number,
                           char delimiter)
{
    const std::size_t start = at;
    for (; at < record.size() && record[at] != delimiter; ++at) {
        if (record[at] == '"') {
            throw RecordError(number, "quote inside an unquoted field (quote the whole field)");
        }
        if (record[at] == '\r') {
            throw RecordError(number, "carriage return without a line feed");
        }
    }
    return std::string(trimmed(record.substr(start, at - start)));
}

} // namespace

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::vector<std::string> split_record(std::string_view record, char delimiter)
{
    std::vector<std::string> fields;
    for (std::size_t at = 0;; ++at) { // ++at steps over the delimiter
        const std::size_t number = fields.size() + 1;
        skip_blanks(record, at, delimiter);
        fields.push_back(at < record.size() && record[at] == '"'
                             ? quoted_field(record, at, number, delimiter)
                             : unquoted_field(record, at, number, delimiter));
        if (at >= record.size()) {
            return fields;
        }
    }
}

std::string_view without_plus_sign(std::string_view text)
{
    const bool signed_number = text.size() > 1 && text.front() == '+' &&
                               (std::isdigit(static_cast<unsigned char>(text[1])) != 0 ||
                                text[1] == '.');
    return signed_number ? text.substr(1) : text;
}

std::optional<double> finite_number(std::string_view text)
{
    text = without_plus_sign(text);
    double number = 0.0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || stop != text.data() + text.size() ||
        !std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

} // namespace zep_csv
