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

// Finds characteristics by name or decimal id with statements prepared once.
class CharacteristicFinder
{
public:
    explicit CharacteristicFinder(sqlite3 *db);

    // Id of the characteristic named `name_or_id`, 0 when the store has none.
    int32_t find(std::string_view name_or_id);

private:
    Statement by_id_;
    Statement by_name_;
};

// The same, once.
int32_t find_characteristic(sqlite3 *db, std::string_view name_or_id);

// Whether the records carry the numbers of subgroups and values stored.
enum class StoredCounts { left_out, counted };

// The record of every characteristic, in ascending id order.
std::vector<PROCESS_CHARACTERISTIC_RECORD> read_characteristic_records(sqlite3 *db,
                                                                       StoredCounts counts);

// The record of one characteristic; false when the store has none.
bool read_characteristic_record(sqlite3 *db, int32_t characteristic_id, StoredCounts counts,
                                PROCESS_CHARACTERISTIC_RECORD &record);

} // namespace zep_store

#endif
