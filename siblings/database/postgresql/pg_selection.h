// A selection from a server store: one read-only snapshot, its rows
// streamed through cursors in selection order, a batch at a time.
#ifndef ZEP_PG_SELECTION_H
#define ZEP_PG_SELECTION_H

#include "pg_connection.h"
#include "store_backend.h"

#include <memory>

namespace zep_store {

std::unique_ptr<SelectionCursor> select_from_server(Connection &connection,
                                                    int32_t characteristic_id, int32_t latest);

} // namespace zep_store

#endif
