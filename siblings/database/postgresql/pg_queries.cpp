/*
 * Looks up characteristics by id or name and reads their rows, with or without counts of their
 * subgroups and values. Both row queries return the same ten columns and take one parameter, NULL
 * for every characteristic, so rows_of serves all the readers. Ids pass through int32_of, which
 * reports a number too large for its type as damage to the store instead of cutting it short.
 */
#include "pg_queries.h"

#include <limits>
#include <string>

namespace zep_store {

namespace {

// The counts come from the index in selection order, which holds each
// subgroup's number of values.
constexpr const char *counted_rows_sql = R"sql(
    SELECT c.characteristic_id, c.name, c.unit, c.upper_limit, c.lower_limit, c.target,
           c.upper_bound, c.lower_bound, count(s.subgroup_id), coalesce(sum(s.value_count), 0)
    FROM characteristic c LEFT JOIN subgroup s ON s.characteristic_id = c.characteristic_id
    WHERE $1::integer IS NULL OR c.characteristic_id = $1
    GROUP BY c.characteristic_id ORDER BY c.characteristic_id)sql";

// Spares the join with subgroup when no counts are wanted. The two zeros keep the column numbers
// equal to those of counted_rows_sql.
constexpr const char *uncounted_rows_sql = R"sql(
    SELECT c.characteristic_id, c.name, c.unit, c.upper_limit, c.lower_limit, c.target,
           c.upper_bound, c.lower_bound, 0, 0
    FROM characteristic c
    WHERE $1::integer IS NULL OR c.characteristic_id = $1
    ORDER BY c.characteristic_id)sql";

std::vector<CharacteristicRow> rows_of(Connection &connection, StoredCounts counts,
                                       const Parameters &id)
{
    const Result result = connection.query(
        counts == StoredCounts::counted ? counted_rows_sql : uncounted_rows_sql, id);
    std::vector<CharacteristicRow> rows;
    for (int i = 0; i < result.rows(); ++i) {
        CharacteristicRow row;
        row.id = int32_of(connection, result, i, 0, "characteristic id");
        row.name = result.text(i, 1);
        row.unit = result.text(i, 2);
        row.upper_limit = result.optional_real(i, 3);
        row.lower_limit = result.optional_real(i, 4);
        row.target = result.optional_real(i, 5);
        row.upper_bound = result.optional_real(i, 6);
        row.lower_bound = result.optional_real(i, 7);
        // Without counting, both are 0, just as for a characteristic that has no subgroups; only
        // the caller's `counts` tells the two apart.
        row.subgroup_count = result.integer(i, 8);
        row.value_count = result.integer(i, 9);
        rows.push_back(std::move(row));
    }
    return rows;
}

// No row means that there is no such characteristic, which is an answer and not a failure.
std::optional<int32_t> first_id(const Connection &connection, const Result &result)
{
    if (result.rows() == 0) {
        return std::nullopt;
    }
    return int32_of(connection, result, 0, 0, "characteristic id");
}

} // namespace

// Checks that the id exists and hands it back narrowed to 32 bits. Zero and negative ids are
// turned down without asking the server.
std::optional<int32_t> characteristic_with_id(Connection &connection, int64_t id)
{
    // An id beyond 32 bits names no characteristic; the parameter would not fit.
    if (id < 1 || id > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return first_id(connection, connection.query("SELECT characteristic_id FROM characteristic "
                                                 "WHERE characteristic_id = $1",
                                                 Parameters().add(id)));
}

std::optional<int32_t> characteristic_named(Connection &connection, std::string_view name)
{
    return first_id(connection,
                    connection.query("SELECT characteristic_id FROM characteristic WHERE name = $1",
                                     Parameters().add(name)));
}

// The NULL parameter makes the WHERE clause true for every row.
std::vector<CharacteristicRow> read_characteristic_rows(Connection &connection, StoredCounts counts)
{
    return rows_of(connection, counts, Parameters().add_null());
}

std::optional<CharacteristicRow> read_characteristic_row(Connection &connection, int32_t id,
                                                         StoredCounts counts)
{
    // The rows are grouped or listed by id, so the parameter leaves one row or none.
    std::vector<CharacteristicRow> rows =
        rows_of(connection, counts, Parameters().add(int64_t{id}));
    if (rows.empty()) {
        return std::nullopt;
    }
    return std::move(rows.front());
}

int32_t int32_of(const Connection &connection, const Result &result, int row, int column,
                 const char *what)
{
    const int64_t number = result.integer(row, column);
    // Both ends of the range are allowed: 2147483647 is returned, 2147483648 throws. A NULL column
    // reads as 0 and passes.
    if (number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
        throw StoreError("store " + quoted(connection.shown_name()) + " is damaged: it holds " +
                         what + " " + std::to_string(number) + ", which does not fit 32 bits");
    }
    return static_cast<int32_t>(number);
}

} // namespace zep_store
