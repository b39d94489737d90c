/*
 * Turns the text of one import field into a value for the store, or throws a LineFailure that
 * names the field and quotes an excerpt of the text.
 */
#include "csv_fields.h"

#include "csv_record.h"
#include "safe_text.h"
#include "time_keys.h"

#include <charconv>
#include <limits>
#include <string>

namespace zep_store {

namespace {

[[noreturn]] void refuse_number(std::string_view text, std::string_view field, const char *what)
{
    throw LineFailure("field " + std::string(field) + " is not " + what + ": '" +
                      zep_text::excerpt(text) + "'");
}

} // namespace

int32_t parse_int32(std::string_view text, std::string_view field)
{
    // from_chars takes no leading plus sign; `text` itself is kept for the message.
    std::string_view digits = zep_csv::without_plus_sign(text);
    int64_t number = 0;
    auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || stop != digits.data() + digits.size() ||
        error == std::errc::invalid_argument) {
        refuse_number(text, field, "an integer");
    }
    // Reading into 64 bits lets 3000000000 be refused for its size and not as a non-integer.
    // Digits beyond 64 bits leave `number` at 0, so only the error code catches them.
    if (error == std::errc::result_out_of_range || number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
        refuse_number(text, field, "a 32-bit integer");
    }
    return static_cast<int32_t>(number);
}

double parse_real(std::string_view text, std::string_view field)
{
    std::optional<double> number = zep_csv::finite_number(text);
    if (!number) {
        refuse_number(text, field, "a finite number");
    }
    return *number;
}

std::optional<double> parse_optional_real(std::string_view text, std::string_view field)
{
    if (text.empty()) {
        return std::nullopt;
    }
    return parse_real(text, field);
}

std::string parse_time_stamp(std::string_view text, std::string_view field)
{
    const std::optional<int64_t> seconds = zep_time::parse_time_stamp(text);
    // Formatting the parsed seconds gives the accepted forms one stored spelling; seconds that
    // cannot be formatted are refused like unreadable text.
    const std::optional<std::string> stored =
        seconds ? zep_time::format_time_stamp(*seconds) : std::nullopt;
    if (!stored) {
        throw LineFailure("field " + std::string(field) + " is not a time stamp: '" +
                          zep_text::excerpt(text) + "'; the accepted forms are " +
                          std::string(zep_time::accepted_time_forms));
    }
    return *stored;
}

} // namespace zep_store
