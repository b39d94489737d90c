// The key columns of a selection's entries, as CollectEntryKeys writes them
// into a key table, and the room they need there.
#ifndef ZEP_ENTRY_KEYS_H
#define ZEP_ENTRY_KEYS_H

#include "process_store.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zep_store
{

// Columns 7 and 1 of subgroup entries: their definition keys and their
// characteristic ids, each ascending and without repeats.
struct SubgroupKeyColumns {
    std::vector<int32_t> definition_keys;
    std::vector<int32_t> characteristics;
};
SubgroupKeyColumns subgroup_key_columns(const std::vector<PROCESS_SUBGROUP_ENTRY> &entries);

// Columns 8 and 2 of value entries: the value keys that are counted keys of
// their characteristic, and every value key; placeholders left out.
struct ValueKeyColumns {
    std::vector<int32_t> counted_keys;
    std::vector<int32_t> all_value_keys;
};
ValueKeyColumns value_key_columns(const std::vector<PROCESS_VALUE_ENTRY> &entries);

// The slots of a key table that hold its own header, and so the most keys
// that a table of DB_KEY_TABLE_SLOTS slots holds.
inline constexpr int32_t key_table_header_slots = 10;
inline constexpr int32_t key_table_most_keys = DB_KEY_TABLE_SLOTS - key_table_header_slots;

// The number of keys in the four columns of these entries together.
size_t key_count(const std::vector<PROCESS_SUBGROUP_ENTRY> &subgroups,
                 const std::vector<PROCESS_VALUE_ENTRY> &values);

} // namespace zep_store

#endif
