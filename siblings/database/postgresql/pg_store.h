// The PostgreSQL back end: a process store in a PostgreSQL database, named by
// a libpq connection URI. Nothing outside this folder sees libpq.
#ifndef ZEP_PG_STORE_H
#define ZEP_PG_STORE_H

#include "store_backend.h"

#include <functional>
#include <memory>
#include <string>

namespace zep_store {

// As open_store and write_in_one_transaction of store_locator.h.
std::unique_ptr<StoreBackend> open_postgresql_store(const std::string &locator, bool read_only);
void write_postgresql_store(const std::string &locator,
                            const std::function<void(StoreWriter &)> &work);

} // namespace zep_store

#endif
