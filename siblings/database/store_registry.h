// The open stores of the process, by source handle. A handle keeps its store
// alive while an operation uses it, also when another thread closes it.
#ifndef ZEP_STORE_REGISTRY_H
#define ZEP_STORE_REGISTRY_H

#include "sqlite_statement.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zep_store
{

struct OpenStore {
    std::string path;
    Database db;
};

// Hands out the next handle (1, 2, ...; never reused).
int32_t register_store(std::shared_ptr<OpenStore> store);

// The store of `source`; throws a StoreFailure for an unknown handle.
std::shared_ptr<OpenStore> find_store(int32_t source);

// Forgets the store of `source`; throws a StoreFailure for an unknown handle.
void unregister_store(int32_t source);

} // namespace zep_store

#endif
