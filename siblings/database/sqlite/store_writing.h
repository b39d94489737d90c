// The one way an import writes a store: bring its schema to the current
// version and do the work, all in one write transaction. A missing store is
// built under a name of its own and published only when the work committed;
// on failure the store is as it was, and nothing of a new store is left.
#ifndef ZEP_STORE_WRITING_H
#define ZEP_STORE_WRITING_H

#include "sqlite_statement.h"

#include <functional>
#include <string>

namespace zep_store
{

// `work` may run more than once: when another import publishes the missing
// store first, it runs again inside that one.
void write_in_one_transaction(const std::string &store_path,
                              const std::function<void(sqlite3 *)> &work);

} // namespace zep_store

#endif
