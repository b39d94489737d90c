// A selection of a SQLite store, read inside one read transaction.
#ifndef ZEP_SQLITE_SELECTION_H
#define ZEP_SQLITE_SELECTION_H

#include "sqlite_statement.h"
#include "store_backend.h"

#include <memory>
#include <string>
#include <vector>

namespace zep_store {

// The counted keys of the characteristic, ascending.
std::vector<int32_t> counted_keys_of(sqlite3 *db, int32_t characteristic_id);

// Refuses a characteristic that the store lacks, naming the store `name`.
std::unique_ptr<SelectionCursor> select_from_sqlite(sqlite3 *db, const std::string &name,
                                                    int32_t characteristic_id, int32_t latest);

} // namespace zep_store

#endif
