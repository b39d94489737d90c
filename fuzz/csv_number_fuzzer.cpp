// The number parser of the CSV readers on any text, against the C library's
// strtod: a number it accepts is finite and the double that strtod reads
// from the whole text; a text of digits, point, signs and exponent alone
// that strtod reads whole as a finite double is accepted.
#include "csv_record.h"
#include "fuzz_check.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

bool same_double(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const std::optional<double> number = zep_csv::finite_number(text);

    char *end = nullptr;
    const double reference = std::strtod(text.c_str(), &end);
    const bool read_whole = !text.empty() && end == text.c_str() + text.size();
    if (number) {
        require(std::isfinite(*number), "an accepted number is finite");
        require(read_whole, "strtod reads the whole of an accepted number");
        require(same_double(*number, reference), "an accepted number is the double strtod reads");
    }
    const bool plain_decimal = text.find_first_not_of("0123456789.eE+-") == std::string::npos;
    if (plain_decimal && read_whole && std::isfinite(reference)) {
        require(number.has_value(), "a finite decimal number is accepted");
    }
    return 0;
}
