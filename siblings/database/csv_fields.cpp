/*
 * Cuts one CSV line into text fields and converts such fields to numbers. The splitter walks the
 * line with a single position that the quoted-field reader advances too, and both leave it on a
 * comma or at the end of the line. The number readers accept a field only when the conversion uses
 * up its whole text. Whatever is refused is thrown as a LineFailure, so no partial result comes
 * back.
 */
#include "csv_fields.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zep_store
{

namespace
{

bool is_blank(char c) { return c == ' ' || c == '\t'; }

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

// Reads a quoted field that starts at line[at] == '"'; leaves `at` on the
// comma after it or at the end of the line.
std::string quoted_field(std::string_view line, size_t &at)
{
    std::string field;
    // Starts by stepping over the opening quote. A doubled quote adds one quote and skips its
    // second half, so "a""b" in quotes reads as a"b; a single quote ends the field.
    for (++at;; ++at) {
        if (at == line.size()) {
            throw LineFailure("a quoted field is not closed");
        }
        if (line[at] != '"') {
            field += line[at];
        } else if (at + 1 < line.size() && line[at + 1] == '"') {
            field += '"';
            ++at;
        } else {
            break;
        }
    }
    // Blanks between the closing quote and the comma are dropped; other text there is refused
    // rather than joined to the field.
    for (++at; at < line.size() && line[at] != ','; ++at) {
        if (!is_blank(line[at])) {
            throw LineFailure("text follows a quoted field");
        }
    }
    return field;
}

[[noreturn]] void refuse_number(std::string_view text, std::string_view field, const char *what)
{
    throw LineFailure("field " + std::string(field) + " is not " + what + ": '" +
                      std::string(text) + "'");
}

std::string_view without_plus(std::string_view text)
{
    return text.size() > 1 && text.front() == '+' ? text.substr(1) : text;
}

} // namespace

std::vector<std::string> split_csv_line(std::string_view line)
{
    std::vector<std::string> fields;
    size_t at = 0;
    while (true) {
        while (at < line.size() && is_blank(line[at])) {
            ++at;
        }
        if (at < line.size() && line[at] == '"') {
            fields.push_back(quoted_field(line, at));
        } else {
            size_t comma = line.find(',', at);
            size_t end = comma == std::string_view::npos ? line.size() : comma;
            fields.emplace_back(trimmed(line.substr(at, end - at)));
            at = end;
        }
        // The position stands on a comma unless the line is used up. For "a," it stops at 1, moves
        // to 2 and adds an empty second field, so a trailing comma counts, and an empty line gives
        // one empty field.
        if (at >= line.size()) {
            return fields;
        }
        ++at; // the comma
    }
}

int32_t parse_int32(std::string_view text, std::string_view field)
{
    // std::from_chars takes no leading plus sign, so it is removed first; a lone "+" stays and is
    // refused.
    std::string_view digits = without_plus(text);
    int64_t number = 0;
    auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || stop != digits.data() + digits.size() ||
        error == std::errc::invalid_argument) {
        refuse_number(text, field, "an integer");
    }
    // Reading into 64 bits lets 3000000000 be reported as too large instead of as no integer;
    // digits beyond even int64 arrive here through the range error.
    if (error == std::errc::result_out_of_range || number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
        refuse_number(text, field, "a 32-bit integer");
    }
    return static_cast<int32_t>(number);
}

double parse_real(std::string_view text, std::string_view field)
{
    std::string_view digits = without_plus(text);
    double number = 0.0;
    auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || error == std::errc::invalid_argument ||
        stop != digits.data() + digits.size()) {
        refuse_number(text, field, "a number");
    }
    // std::from_chars also reads "inf" and "nan" as numbers, which isfinite turns away; "1e999"
    // fails by its range error.
    if (error == std::errc::result_out_of_range || !std::isfinite(number)) {
        refuse_number(text, field, "a finite number");
    }
    return number;
}

std::optional<double> parse_optional_real(std::string_view text, std::string_view field)
{
    if (text.empty()) {
        return std::nullopt;
    }
    return parse_real(text, field);
}

} // namespace zep_store
