// The CSV record splitter on any record, with each delimiter: a splitter that
// is used again splits as a new one does, and the fields, written back each
// in quotes, split into the same fields.
#include "csv_record.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Fields = std::vector<std::string>;

std::optional<Fields> fields_of(std::string_view record, char delimiter)
{
    try {
        return zep_csv::split_record(record, delimiter);
    } catch (const zep_csv::RecordError &error) {
        require(error.field() >= 1, "a record error names a field from 1 on");
        return std::nullopt;
    }
}

std::optional<Fields> fields_of_reused_splitter(std::string_view record, char delimiter)
{
    zep_csv::RecordSplitter splitter(delimiter);
    // What an earlier record left in the splitter must not show in the next.
    try {
        static_cast<void>(splitter.split("\"a\"\"b\""));
        const std::vector<std::string_view> &fields = splitter.split(record);
        return Fields(fields.begin(), fields.end());
    } catch (const zep_csv::RecordError &) {
        return std::nullopt;
    }
}

std::string quoted_record(const Fields &fields, char delimiter)
{
    std::string record;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            record += delimiter;
        }
        record += '"';
        for (const char c : fields[i]) {
            record += c;
            if (c == '"') {
                record += '"';
            }
        }
        record += '"';
    }
    return record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    constexpr char delimiters[] = {',', ';', '\t'};
    const char delimiter = delimiters[data[0] % 3];
    const std::string_view record(reinterpret_cast<const char *>(data) + 1, size - 1);

    const std::optional<Fields> fields = fields_of(record, delimiter);
    require(fields_of_reused_splitter(record, delimiter) == fields,
            "a splitter used again splits as a new one");
    if (fields) {
        require(!fields->empty(), "a record has at least one field");
        require(fields_of(quoted_record(*fields, delimiter), delimiter) == fields,
                "fields written back in quotes split into the same fields");
    }
    return 0;
}
