/*
 * Maps handles to shared stores; one registry mutex guards both the map and the handle counter.
 * find_store takes a store's own lock only after releasing that mutex, so waiting for one busy
 * store does not hold up calls on others.
 */
#include "store_registry.h"

#include <map>
#include <mutex>

namespace zep_store {

namespace {

std::mutex registry_mutex;
std::map<int32_t, std::shared_ptr<OpenStore>> open_stores;
int32_t last_handle = 0;

[[noreturn]] void refuse_unknown_handle(int32_t source)
{
    throw StoreError("unknown store handle " + std::to_string(source));
}

} // namespace

int32_t register_store(std::shared_ptr<OpenStore> store)
{
    std::lock_guard lock(registry_mutex);
    if (last_handle == INT32_MAX) {
        throw StoreError("no store handle left in this process");
    }
    // Incrementing first makes the first handle 1; the check above keeps the counter from
    // overflowing.
    open_stores.emplace(++last_handle, std::move(store));
    return last_handle;
}

StoreInUse find_store(int32_t source)
{
    std::shared_ptr<OpenStore> store;
    {
        std::lock_guard lock(registry_mutex);
        auto found = open_stores.find(source);
        if (found == open_stores.end()) {
            refuse_unknown_handle(source);
        }
        store = found->second;
    }
    return StoreInUse(std::move(store));
}

void unregister_store(int32_t source)
{
    std::lock_guard lock(registry_mutex);
    if (open_stores.erase(source) != 1) {
        refuse_unknown_handle(source);
    }
}

} // namespace zep_store
