// The one way an import writes a store: open it (creating the file when it is
// missing), bring its schema to the current version, do the work, all in one
// write transaction; on failure the store is as it was, and a store that the
// import created is removed again.
#ifndef ZEP_STORE_WRITING_H
#define ZEP_STORE_WRITING_H

#include "sqlite_statement.h"

#include <functional>
#include <string>

namespace zep_store
{

void write_in_one_transaction(const std::string &store_path,
                              const std::function<void(sqlite3 *)> &work);

} // namespace zep_store

#endif
