/*
 * Resolves a text to a characteristic's id and flattens a characteristic into a fixed-size record.
 * Both turn absence into plain numbers: an unknown characteristic becomes id 0, and a missing
 * limit, bound or target becomes 0.0 with its flag unset, so only the flags tell it from a real
 * 0.0.
 */
#include "characteristic_lookup.h"

#include "field_helpers.h"

#include <cctype>
#include <charconv>

namespace zep_store {

int32_t find_characteristic(CharacteristicLookup &store, std::string_view name_or_id)
{
    int64_t id = 0;
    const char *end = name_or_id.data() + name_or_id.size();
    auto [stop, error] = std::from_chars(name_or_id.data(), end, id);
    // from_chars accepts a minus sign and stops quietly at the first non-digit, hence the tests of
    // both ends: "42" is looked up as an id, "-42" and "42a" as names. Digits too large for 64
    // bits set an error and are looked up as a name too.
    bool is_decimal_id = !name_or_id.empty() && error == std::errc() && stop == end &&
                         std::isdigit(static_cast<unsigned char>(name_or_id.front())) != 0;
    std::optional<int32_t> found =
        is_decimal_id ? store.characteristic_with_id(id) : store.characteristic_named(name_or_id);
    return found.value_or(0);
}

namespace {

int32_t flag_if(const std::optional<double> &setting, int32_t flag) { return setting ? flag : 0; }

} // namespace

PROCESS_CHARACTERISTIC_RECORD record_of(const CharacteristicRow &row)
{
    PROCESS_CHARACTERISTIC_RECORD record{};
    record.characteristic_id = row.id;
    put_text(record.name, sizeof record.name, row.name);
    put_text(record.unit, sizeof record.unit, row.unit);
    record.capability_parameters[0] = row.upper_limit.value_or(0.0);
    record.capability_parameters[1] = row.lower_limit.value_or(0.0);
    record.capability_parameters[2] = row.target.value_or(0.0);
    record.upper_bound = row.upper_bound.value_or(0.0);
    record.lower_bound = row.lower_bound.value_or(0.0);
    record.characteristic_flags = flag_if(row.upper_bound, PROCESS_FLAG_UPPER_BOUND) |
                                  flag_if(row.lower_bound, PROCESS_FLAG_LOWER_BOUND) |
                                  flag_if(row.upper_limit, PROCESS_FLAG_UPPER_LIMIT) |
                                  flag_if(row.lower_limit, PROCESS_FLAG_LOWER_LIMIT) |
                                  flag_if(row.target, PROCESS_FLAG_TARGET);
    record.subgroup_count = static_cast<int32_t>(row.subgroup_count);
    record.value_count = static_cast<int32_t>(row.value_count);
    return record;
}

} // namespace zep_store
