// Reading a server store: the queries that the reading and the writing side
// share.
#ifndef ZEP_PG_QUERIES_H
#define ZEP_PG_QUERIES_H

#include "pg_connection.h"
#include "store_rows.h"

#include <optional>
#include <string_view>
#include <vector>

namespace zep_store {

std::optional<int32_t> characteristic_with_id(Connection &connection, int64_t id);
std::optional<int32_t> characteristic_named(Connection &connection, std::string_view name);

// Every characteristic in ascending id order, or the one of `id`.
std::vector<CharacteristicRow> read_characteristic_rows(Connection &connection,
                                                        StoredCounts counts);
std::optional<CharacteristicRow> read_characteristic_row(Connection &connection, int32_t id,
                                                         StoredCounts counts);

// A stored integer that must fit 32 bits; a store that holds a larger one is
// damaged.
int32_t int32_of(const Connection &connection, const Result &result, int row, int column,
                 const char *what);

} // namespace zep_store

#endif
