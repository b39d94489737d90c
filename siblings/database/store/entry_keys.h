// The room for keys in a key table, which CollectEntryKeys fills and
// SelectStoredData makes sure a selection's keys fit in.
#ifndef ZEP_ENTRY_KEYS_H
#define ZEP_ENTRY_KEYS_H

#include "process_store.h"

#include <cstdint>

namespace zep_store {

// The slots of a key table that hold its own header, and so the most keys
// that a table of DB_KEY_TABLE_SLOTS slots holds.
inline constexpr int32_t key_table_header_slots = 10;
inline constexpr int32_t key_table_most_keys = DB_KEY_TABLE_SLOTS - key_table_header_slots;

} // namespace zep_store

#endif
