// Characteristics as a SQLite store holds them: finding them by id or name
// with statements prepared once, and reading their rows.
#ifndef ZEP_CHARACTERISTICS_H
#define ZEP_CHARACTERISTICS_H

#include "sqlite_statement.h"
#include "store_rows.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zep_store {

class CharacteristicFinder {
public:
    explicit CharacteristicFinder(sqlite3 *db);

    std::optional<int32_t> with_id(int64_t id);
    std::optional<int32_t> named(std::string_view name);

private:
    std::optional<int32_t> found(Statement &query);

    Statement by_id_;
    Statement by_name_;
};

// The row of every characteristic, in ascending id order.
std::vector<CharacteristicRow> read_characteristic_rows(sqlite3 *db, StoredCounts counts);

// The row of one characteristic; nothing when the store has none.
std::optional<CharacteristicRow> read_characteristic_row(sqlite3 *db, int32_t characteristic_id,
                                                         StoredCounts counts);

} // namespace zep_store

#endif
