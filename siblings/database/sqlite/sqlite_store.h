// The SQLite back end: a process store that is one SQLite file, named by its
// path. Nothing outside this folder sees SQLite.
#ifndef ZEP_SQLITE_STORE_H
#define ZEP_SQLITE_STORE_H

#include "store_backend.h"

#include <functional>
#include <memory>
#include <string>

namespace zep_store {

// As open_store and write_in_one_transaction of store_locator.h.
std::unique_ptr<StoreBackend> open_sqlite_store(const std::string &path, bool read_only);
void write_sqlite_store(const std::string &path, const std::function<void(StoreWriter &)> &work);

} // namespace zep_store

#endif
