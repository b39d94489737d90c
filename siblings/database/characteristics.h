// Characteristics as the store holds them, and the records that describe
// them to the trend library and to hosts.
#ifndef ZEP_CHARACTERISTICS_H
#define ZEP_CHARACTERISTICS_H

#include "process_store.h"
#include "sqlite_statement.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zep_store
{

// Id of the characteristic named `name_or_id` (a name, or a decimal id), 0
// when the store has none.
int32_t find_characteristic(sqlite3 *db, std::string_view name_or_id);

// The record of every characteristic, in ascending id order.
std::vector<PROCESS_CHARACTERISTIC_RECORD> read_characteristic_records(sqlite3 *db);

} // namespace zep_store

#endif
