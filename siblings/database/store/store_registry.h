// The open stores of the process, by source handle. A handle keeps its store
// alive while an operation uses it, also when another thread closes it. A
// back end serves one thread at a time (SQLite's connections are opened
// without its own locking, which would lock and unlock for every column of
// every row read): an operation holds its store's lock while it works.
#ifndef ZEP_STORE_REGISTRY_H
#define ZEP_STORE_REGISTRY_H

#include "store_backend.h"
#include "store_error.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zep_store {

struct OpenStore {
    std::unique_ptr<StoreBackend> backend;
    std::mutex in_use;
    // Per characteristic id, the unit, limits and target that its records
    // carry in place of the stored ones (UseCharacteristicLimits).
    std::map<int32_t, LimitSettingRow> limits_in_use;
};

// A store that an operation works on: kept alive and locked until the end
// of the operation.
class StoreInUse {
public:
    explicit StoreInUse(std::shared_ptr<OpenStore> store)
        : store_(std::move(store)), lock_(store_->in_use)
    {
    }
    OpenStore *operator->() const { return store_.get(); }
    OpenStore &operator*() const { return *store_; }
    // The store itself, for what outlives the operation.
    const std::shared_ptr<OpenStore> &shared() const { return store_; }

private:
    std::shared_ptr<OpenStore> store_;
    std::unique_lock<std::mutex> lock_;
};

// Hands out the next handle (1, 2, ...; never reused).
int32_t register_store(std::shared_ptr<OpenStore> store);

// The store of `source`, locked; throws a StoreError for an unknown
// handle.
StoreInUse find_store(int32_t source);

// Forgets the store of `source`; throws a StoreError for an unknown handle.
void unregister_store(int32_t source);

} // namespace zep_store

#endif
