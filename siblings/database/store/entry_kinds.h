// The kinds of entry that FetchSelectedEntries hands out and CollectEntryKeys
// reads: PROCESS_ENTRY_SUBGROUPS and PROCESS_ENTRY_VALUES.
#ifndef ZEP_ENTRY_KINDS_H
#define ZEP_ENTRY_KINDS_H

#include "process_store.h"
#include "store_error.h"

#include <cstdint>
#include <string>

namespace zep_store {

// Throws a StoreError for any other kind.
inline void check_entry_kind(int32_t kind)
{
    if (kind != PROCESS_ENTRY_SUBGROUPS && kind != PROCESS_ENTRY_VALUES) {
        throw StoreError("unknown entry kind " + std::to_string(kind) +
                         " (1: subgroups, 512: values)");
    }
}

} // namespace zep_store

#endif
