#include "csv_record.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace zep_csv {

namespace {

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
// delimiter after it or at the end of the record. A field without doubled quotes
// is a view into the record; one with them is unescaped at the end of
// `unescaped`, which the caller has reserved room for, so that earlier views
// into it stay valid.
std::string_view quoted_field(std::string_view record, std::size_t &at, std::size_t number,
                              char delimiter, std::string &unescaped)
{
    const std::size_t start = ++at;
    const std::size_t unescaped_start = unescaped.size();
    bool doubled = false;
    for (;; ++at) {
        if (at == record.size()) {
            throw RecordError(number, "a quoted field is not closed");
        }
        if (record[at] != '"') {
            if (doubled) {
                unescaped += record[at];
            }
            continue;
        }
        if (at + 1 < record.size() && record[at + 1] == '"') {
            if (!doubled) {
                unescaped.append(record.substr(start, at - start));
                doubled = true;
            }
            unescaped += '"';
            ++at;
            continue;
        }
        break;
    }
    std::string_view field = record.substr(start, at - start);
    ++at;
    skip_blanks(record, at, delimiter);
    if (at < record.size() && record[at] != delimiter) {
        throw RecordError(number, "text after the closing quote");
    }
    if (!doubled) {
        return field;
    }
    return std::string_view(unescaped).substr(unescaped_start);
}

// Reads the unquoted field that starts at record[at]; leaves `at` as
// quoted_field does.
std::string_view unquoted_field(std::string_view record, std::size_t &at, std::size_t number,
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
    return trimmed(record.substr(start, at - start));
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

const std::vector<std::string_view> &RecordSplitter::split(std::string_view record)
{
    fields_.clear();
    unescaped_.clear();
    // Unescaped text is never longer than the record: no reallocation moves
    // the fields that point into it.
    unescaped_.reserve(record.size());
    for (std::size_t at = 0;; ++at) { // ++at steps over the delimiter
        const std::size_t number = fields_.size() + 1;
        skip_blanks(record, at, delimiter_);
        fields_.push_back(at < record.size() && record[at] == '"'
                              ? quoted_field(record, at, number, delimiter_, unescaped_)
                              : unquoted_field(record, at, number, delimiter_));
        if (at >= record.size()) {
            return fields_;
        }
    }
}

std::vector<std::string> split_record(std::string_view record, char delimiter)
{
    RecordSplitter splitter(delimiter);
    const std::vector<std::string_view> &fields = splitter.split(record);
    return {fields.begin(), fields.end()};
}

std::string_view without_plus_sign(std::string_view text)
{
    const bool signed_number =
        text.size() > 1 && text.front() == '+' &&
        (std::isdigit(static_cast<unsigned char>(text[1])) != 0 || text[1] == '.');
    return signed_number ? text.substr(1) : text;
}

namespace {

// Of a decimal number that std::from_chars finds out of range, and so
// nearest to 0 or beyond the largest double: whether it lies below 1 in
// magnitude. Its power of ten is that of its first significant digit plus
// its exponent, either of which may be far beyond a double's.
bool lies_below_one(std::string_view text)
{
    const std::size_t e = std::min(text.find_first_of("eE"), text.size());
    const std::string_view digits = text.substr(0, e);
    const std::size_t point = std::min(digits.find('.'), digits.size());
    const std::size_t first = std::min(digits.find_first_of("123456789"), digits.size());
    // 10^(power - 1) <= |mantissa| < 10^power
    const long long power = first < point ? static_cast<long long>(point - first)
                                          : -static_cast<long long>(first - point - 1);
    std::string_view exponent = e < text.size() ? text.substr(e + 1) : std::string_view();
    if (exponent.starts_with('+')) {
        exponent.remove_prefix(1);
    }
    long long scale = 0;
    const auto [stop, error] =
        std::from_chars(exponent.data(), exponent.data() + exponent.size(), scale);
    if (error == std::errc::result_out_of_range) {
        return exponent.starts_with('-');
    }
    constexpr long long far = 1LL << 60; // beyond any count of digits in a field
    return power + std::clamp(scale, -far, far) < 1;
}

} // namespace

std::optional<double> finite_number(std::string_view text)
{
    text = without_plus_sign(text);
    double number = 0.0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || stop != end) {
        return std::nullopt;
    }
    // A number too close to zero for a double is the nearest one, a zero of
    // its sign, as strtod gives.
    if (error == std::errc::result_out_of_range && lies_below_one(text)) {
        return text.starts_with('-') ? -0.0 : 0.0;
    }
    if (error != std::errc() || !std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

} // namespace zep_csv
