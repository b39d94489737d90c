/*
 * Looks up characteristics in a SQLite store and reads their rows. The finder keeps two statements
 * prepared for repeated lookups, by id and by name, and both go through one helper that steps,
 * reads and resets. The row readers share one query builder and one row converter, which are tied
 * together by column position: a change to the column list in one must be matched in the other.
 */
#include "characteristics.h"

#include <string>

namespace zep_store {

CharacteristicFinder::CharacteristicFinder(sqlite3 *db)
    : by_id_(db, "SELECT characteristic_id FROM characteristic WHERE characteristic_id = ?1"),
      by_name_(db, "SELECT characteristic_id FROM characteristic WHERE name = ?1")
{
}

std::optional<int32_t> CharacteristicFinder::with_id(int64_t id)
{
    by_id_.bind(1, id);
    return found(by_id_);
}

std::optional<int32_t> CharacteristicFinder::named(std::string_view name)
{
    by_name_.bind(1, name);
    return found(by_name_);
}

std::optional<int32_t> CharacteristicFinder::found(Statement &query)
{
    std::optional<int32_t> id;
    if (query.step()) {
        id = query.int32(0, "characteristic id");
    }
    // Done whether or not a row was found, so that the next lookup can bind again; the id is
    // copied out first, as the row is gone after a reset.
    query.reset();
    return id;
}

namespace {

// The counts come from the index in selection order, which holds each
// subgroup's number of values.
std::string rows_sql(StoredCounts counts, bool one)
{
    const bool counted = counts == StoredCounts::counted;
    std::string sql = "SELECT c.characteristic_id, c.name, c.unit, c.upper_limit, c.lower_limit, "
                      "c.target, c.upper_bound, c.lower_bound, ";
    // The left join keeps characteristics without subgroups: count skips their NULL id and gives
    // 0, and coalesce turns the NULL sum into 0. The uncounted form selects two literal zeros, so
    // columns 8 and 9 exist either way.
    sql += counted ? "count(s.subgroup_id), coalesce(sum(s.value_count), 0) FROM characteristic c "
                     "LEFT JOIN subgroup s ON s.characteristic_id = c.characteristic_id"
                   : "0, 0 FROM characteristic c";
    sql += one ? " WHERE c.characteristic_id = ?1" : "";
    sql += counted ? " GROUP BY c.characteristic_id" : "";
    return sql + " ORDER BY c.characteristic_id";
}

CharacteristicRow row_of(const Statement &query)
{
    CharacteristicRow row;
    row.id = query.int32(0, "characteristic id");
    row.name = query.text(1);
    row.unit = query.text(2);
    row.upper_limit = query.optional_real(3);
    row.lower_limit = query.optional_real(4);
    row.target = query.optional_real(5);
    row.upper_bound = query.optional_real(6);
    row.lower_bound = query.optional_real(7);
    row.subgroup_count = query.integer(8);
    row.value_count = query.integer(9);
    return row;
}

} // namespace

std::vector<CharacteristicRow> read_characteristic_rows(sqlite3 *db, StoredCounts counts)
{
    Statement query(db, rows_sql(counts, false).c_str());
    std::vector<CharacteristicRow> rows;
    while (query.step()) {
        rows.push_back(row_of(query));
    }
    return rows;
}

std::optional<CharacteristicRow> read_characteristic_row(sqlite3 *db, int32_t characteristic_id,
                                                         StoredCounts counts)
{
    Statement query(db, rows_sql(counts, true).c_str());
    // The ?1 bound here is in the text only because rows_sql was called with `one` true.
    query.bind(1, int64_t{characteristic_id});
    if (!query.step()) {
        return std::nullopt;
    }
    return row_of(query);
}

} // namespace zep_store
