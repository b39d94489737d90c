// What the logged imports share: the log's row of an import source, and the
// refusal of bytes that the log holds already.
#ifndef ZEP_IMPORT_LOG_H
#define ZEP_IMPORT_LOG_H

#include "process_store.h"
#include "store_backend.h"

namespace zep_store {

// The source's name, digest, rows and subgroup period, imported now.
ImportLogRow log_row_of(const PROCESS_IMPORT_SOURCE &source);

// Throws, naming the earlier import, when the log holds the row's digest
// and the source's flags lack PROCESS_IMPORT_AGAIN.
void refuse_logged_bytes(StoreWriter &store, const PROCESS_IMPORT_SOURCE &source,
                         const ImportLogRow &row);

} // namespace zep_store

#endif
