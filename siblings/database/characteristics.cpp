/*
 * Resolves text to a characteristic id and turns the characteristic table into fixed-layout
 * records, both through SQLite statements on the connection the caller passes in. The lookup
 * decides from the text alone whether to search by id or by name. The reader fills one record per
 * row, with flags that tell a setting that is absent from one that is zero. Neither function keeps
 * state between calls.
 */
#include "characteristics.h"

#include "field_helpers.h"

#include <cctype>
#include <charconv>

namespace zep_store
{

int32_t find_characteristic(sqlite3 *db, std::string_view name_or_id)
{
    // Text counts as an id when it is digits from start to end and fits int64: "12" is looked up
    // as id 12, while "12a", "-5" and a longer digit string that overflows are looked up as names.
    // A characteristic named "12" is therefore not found by its name.
    int64_t id = 0;
    const char *end = name_or_id.data() + name_or_id.size();
    auto [stop, error] = std::from_chars(name_or_id.data(), end, id);
    bool is_decimal_id = !name_or_id.empty() && error == std::errc() && stop == end &&
                         std::isdigit(static_cast<unsigned char>(name_or_id.front())) != 0;
    Statement query(
        db, is_decimal_id
                ? "SELECT characteristic_id FROM characteristic WHERE characteristic_id = ?1"
                : "SELECT characteristic_id FROM characteristic WHERE name = ?1");
    if (is_decimal_id) {
        query.bind(1, id);
    } else {
        query.bind(1, name_or_id);
    }
    return query.step() ? static_cast<int32_t>(query.integer(0)) : 0;
}

namespace
{

int32_t flag_if(const std::optional<double> &setting, int32_t flag) { return setting ? flag : 0; }

} // namespace

std::vector<PROCESS_CHARACTERISTIC_RECORD> read_characteristic_records(sqlite3 *db)
{
    // The counts are subqueries, so a characteristic without subgroups still yields a row, with
    // both counts 0. The column order here fixes the numbers used in the reads below.
    Statement query(db, R"sql(
        SELECT c.characteristic_id, c.name, c.unit,
               c.upper_limit, c.lower_limit, c.target, c.upper_bound, c.lower_bound,
               (SELECT count(*) FROM subgroup s WHERE s.characteristic_id = c.characteristic_id),
               (SELECT count(*) FROM subgroup s JOIN value v ON v.subgroup_id = s.subgroup_id
                 WHERE s.characteristic_id = c.characteristic_id)
        FROM characteristic c ORDER BY c.characteristic_id)sql");
    std::vector<PROCESS_CHARACTERISTIC_RECORD> records;
    while (query.step()) {
        PROCESS_CHARACTERISTIC_RECORD record{};
        record.characteristic_id = static_cast<int32_t>(query.integer(0));
        put_text(record.name, sizeof record.name, query.text(1));
        put_text(record.unit, sizeof record.unit, query.text(2));
        std::optional<double> upper_limit = query.optional_real(3);
        std::optional<double> lower_limit = query.optional_real(4);
        std::optional<double> target = query.optional_real(5);
        std::optional<double> upper_bound = query.optional_real(6);
        std::optional<double> lower_bound = query.optional_real(7);
        record.capability_parameters[0] = upper_limit.value_or(0.0);
        record.capability_parameters[1] = lower_limit.value_or(0.0);
        record.capability_parameters[2] = target.value_or(0.0);
        record.upper_bound = upper_bound.value_or(0.0);
        record.lower_bound = lower_bound.value_or(0.0);
        // An unset setting is stored as 0.0, which is also a legal limit, so the flag is what
        // tells them apart. With an upper limit of 20 alone, the parameters are 20, 0, 0 and just
        // the upper limit's flag is set.
        record.characteristic_flags = flag_if(upper_bound, PROCESS_FLAG_UPPER_BOUND) |
                                      flag_if(lower_bound, PROCESS_FLAG_LOWER_BOUND) |
                                      flag_if(upper_limit, PROCESS_FLAG_UPPER_LIMIT) |
                                      flag_if(lower_limit, PROCESS_FLAG_LOWER_LIMIT) |
                                      flag_if(target, PROCESS_FLAG_TARGET);
        record.subgroup_count = static_cast<int32_t>(query.integer(8));
        record.value_count = static_cast<int32_t>(query.integer(9));
        records.push_back(record);
    }
    return records;
}

} // namespace zep_store
