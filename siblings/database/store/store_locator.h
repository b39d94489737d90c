// A store is named by a locator, which picks the back end that holds it: a
// PostgreSQL connection URI (postgresql://... or postgres://...) a store on a
// server, anything else the path of a SQLite file. The back end is chosen
// here, by the form of its locator, and nowhere above.
#ifndef ZEP_STORE_LOCATOR_H
#define ZEP_STORE_LOCATOR_H

#include "store_backend.h"

#include <functional>
#include <memory>
#include <string>

namespace zep_store {

// Opens the existing store `locator`; read_only opens it for reading only,
// and then nothing is created or changed. Throws a StoreError that names the
// store when it is missing or refused.
std::unique_ptr<StoreBackend> open_store(const std::string &locator, bool read_only);

// Creates the store `locator` when it is missing, brings its schema to the
// current version and does `work` in ONE write transaction; on failure the
// store is as it was, and nothing of a store that this call created is left.
// `work` may run more than once: when another writer creates the missing
// store first, it runs again inside that one.
void write_in_one_transaction(const std::string &locator,
                              const std::function<void(StoreWriter &)> &work);

} // namespace zep_store

#endif
