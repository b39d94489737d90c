#include "characteristics.h"

#include "field_helpers.h"

#include <cctype>
#include <charconv>
#include <string>

namespace zep_store
{

CharacteristicFinder::CharacteristicFinder(sqlite3 *db)
    : by_id_(db, "SELECT characteristic_id FROM characteristic WHERE characteristic_id = ?1"),
      by_name_(db, "SELECT characteristic_id FROM characteristic WHERE name = ?1")
{
}

int32_t CharacteristicFinder::find(std::string_view name_or_id)
{
    int64_t id = 0;
    const char *end = name_or_id.data() + name_or_id.size();
    auto [stop, error] = std::from_chars(name_or_id.data(), end, id);
    bool is_decimal_id = !name_or_id.empty() && error == std::errc() && stop == end &&
                         std::isdigit(static_cast<unsigned char>(name_or_id.front())) != 0;
    Statement &query = is_decimal_id ? by_id_ : by_name_;
    if (is_decimal_id) {
        query.bind(1, id);
    } else {
        query.bind(1, name_or_id);
    }
    int32_t found = query.step() ? query.int32(0, "characteristic id") : 0;
    query.reset();
    return found;
}

int32_t find_characteristic(sqlite3 *db, std::string_view name_or_id)
{
    return CharacteristicFinder(db).find(name_or_id);
}

namespace
{

int32_t flag_if(const std::optional<double> &setting, int32_t flag) { return setting ? flag : 0; }

// The counts come from the index in selection order, which holds each
// subgroup's number of values.
std::string records_sql(StoredCounts counts, bool one)
{
    const bool counted = counts == StoredCounts::counted;
    std::string sql = "SELECT c.characteristic_id, c.name, c.unit, c.upper_limit, c.lower_limit, "
                      "c.target, c.upper_bound, c.lower_bound, ";
    sql += counted ? "count(s.subgroup_id), coalesce(sum(s.value_count), 0) FROM characteristic c "
                     "LEFT JOIN subgroup s ON s.characteristic_id = c.characteristic_id"
                   : "0, 0 FROM characteristic c";
    sql += one ? " WHERE c.characteristic_id = ?1" : "";
    sql += counted ? " GROUP BY c.characteristic_id" : "";
    return sql + " ORDER BY c.characteristic_id";
}

PROCESS_CHARACTERISTIC_RECORD record_of_row(const Statement &query)
{
    PROCESS_CHARACTERISTIC_RECORD record{};
    record.characteristic_id = query.int32(0, "characteristic id");
    put_text(record.name, sizeof record.name, query.text_view(1));
    put_text(record.unit, sizeof record.unit, query.text_view(2));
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
    record.characteristic_flags = flag_if(upper_bound, PROCESS_FLAG_UPPER_BOUND) |
                                  flag_if(lower_bound, PROCESS_FLAG_LOWER_BOUND) |
                                  flag_if(upper_limit, PROCESS_FLAG_UPPER_LIMIT) |
                                  flag_if(lower_limit, PROCESS_FLAG_LOWER_LIMIT) |
                                  flag_if(target, PROCESS_FLAG_TARGET);
    record.subgroup_count = static_cast<int32_t>(query.integer(8));
    record.value_count = static_cast<int32_t>(query.integer(9));
    return record;
}

} // namespace

std::vector<PROCESS_CHARACTERISTIC_RECORD> read_characteristic_records(sqlite3 *db,
                                                                       StoredCounts counts)
{
    Statement query(db, records_sql(counts, false).c_str());
    std::vector<PROCESS_CHARACTERISTIC_RECORD> records;
    while (query.step()) {
        records.push_back(record_of_row(query));
    }
    return records;
}

bool read_characteristic_record(sqlite3 *db, int32_t characteristic_id, StoredCounts counts,
                                PROCESS_CHARACTERISTIC_RECORD &record)
{
    Statement query(db, records_sql(counts, true).c_str());
    query.bind(1, int64_t{characteristic_id});
    if (!query.step()) {
        return false;
    }
    record = record_of_row(query);
    return true;
}

} // namespace zep_store
