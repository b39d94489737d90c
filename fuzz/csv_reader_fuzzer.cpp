// zeptrend's CSV reader on any text, in each dialect: every row it gives has
// the header's number of fields and starts below the row before it, every
// number it reads from a field is finite, and every refusal is a DataError
// or UsageError whose message is short and printable.
#include "fuzz_check.h"
#include "input/csv_reader.h"
#include "safe_text.h"
#include "tool_errors.h"

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

// The longest message a refusal may give: the source's name, a line and
// column, a reason, and at most an escaped short excerpt of a field.
constexpr std::size_t longest_message = 600;

void check_message(const std::string &message)
{
    require(!message.empty(), "a refusal says why");
    require(message.size() <= longest_message, "a refusal's message is short");
    require(zep_text::printable(message) == message,
            "a refusal's message is valid UTF-8 without control characters");
}

void read_all(std::istream &in, const zeptrend::CsvDialect &dialect)
{
    zeptrend::CsvReader reader(in, "input", dialect);
    require(!reader.header().empty(), "a header has a column");
    int previous_line = 0;
    for (zeptrend::CsvRow row; reader.next(row);) {
        require(row.fields.size() == reader.header().size(),
                "a row has as many fields as the header");
        require(row.line > previous_line && row.line >= 2,
                "a row starts below the header and the row before it");
        previous_line = row.line;
        for (const std::string &field : row.fields) {
            const auto number = zeptrend::number_in_field(field, reader.dialect());
            require(!number || std::isfinite(*number), "a number read from a field is finite");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    zeptrend::CsvDialect dialect;
    dialect.delimiter = "\0,;\t"[data[0] & 3];
    dialect.decimal_comma = (data[0] & 4) != 0;
    std::istringstream in(std::string(reinterpret_cast<const char *>(data) + 1, size - 1));
    try {
        read_all(in, dialect);
    } catch (const zeptrend::DataError &error) {
        check_message(error.what());
    } catch (const zeptrend::UsageError &error) {
        check_message(error.what());
    }
    return 0;
}
