// The kinds of entry that FetchSelectedEntries hands out and CollectEntryKeys
// reads.
#ifndef ZEP_ENTRY_KINDS_H
#define ZEP_ENTRY_KINDS_H

#include "sqlite_statement.h"

#include <cstdint>
#include <string>

namespace zep_store
{

inline constexpr int32_t kind_subgroups = 1; // PROCESS_SUBGROUP_ENTRY
inline constexpr int32_t kind_values = 512;  // PROCESS_VALUE_ENTRY

// Throws a StoreFailure for any other kind.
inline void check_entry_kind(int32_t kind)
{
    if (kind != kind_subgroups && kind != kind_values) {
        throw StoreFailure("unknown entry kind " + std::to_string(kind) +
                           " (1: subgroups, 512: values)");
    }
}

} // namespace zep_store

#endif
