/* The library's own operations on stores: opening, closing, the thread's
 * message, and the characteristics of a store. */
#include "process_store.h"

#include "characteristic_lookup.h"
#include "field_helpers.h"
#include "store_locator.h"
#include "store_message.h"
#include "store_registry.h"

#include <memory>
#include <string>

using namespace zep_store;

// Returns the handle that register_store gives the new store, which the other calls take as
// `source`, or 0 when anything in the lambda throws.
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL OpenProcessStore(const char *path, int32_t read_only)
{
    return at_boundary<int32_t>(0, [&] {
        if (path == nullptr) {
            throw StoreError("no store path given");
        }
        // The store is registered only once its back end is open: when open_store throws, no
        // handle exists and the shared pointer frees the half-made store.
        auto store = std::make_shared<OpenStore>();
        store->backend = open_store(path, read_only != 0);
        return register_store(std::move(store));
    });
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL CloseProcessStore(int32_t source)
{
    return at_boundary<int32_t>(0, [&] {
        unregister_store(source);
        return 1;
    });
}

ZEP_HOST_EXTERN const char *ZEP_HOST_CALL GetStoreError(void) { return current_message(); }

namespace {

// Only builds the failure, for the caller to throw; `name_or_id` must not be null, as it is
// appended as text.
StoreError no_characteristic_named(const StoreBackend &store, const char *name_or_id)
{
    return StoreError("store " + quoted(store.name()) + " has no characteristic '" + name_or_id +
                      "'");
}

// The id of the characteristic `name_or_id`; a failure when there is none.
int32_t find_named(StoreBackend &store, const char *name_or_id)
{
    if (name_or_id == nullptr) {
        throw StoreError("no characteristic name or id given");
    }
    int32_t id = find_characteristic(store, name_or_id);
    // Id 0 stands for no match, so FindCharacteristic can return 0 for failure without hiding a
    // real id.
    if (id == 0) {
        throw no_characteristic_named(store, name_or_id);
    }
    return id;
}

} // namespace

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL FindCharacteristic(int32_t source, const char *name_or_id)
{
    // The temporary from find_store lives until the whole return expression is evaluated, so the
    // store stays held while find_named uses its back end.
    return at_boundary<int32_t>(
        0, [&] { return find_named(*find_store(source)->backend, name_or_id); });
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL DescribeCharacteristic(int32_t source, const char *name_or_id,
                                                             PROCESS_CHARACTERISTIC_RECORD *record)
{
    return at_boundary<int32_t>(0, [&] {
        if (record == nullptr) {
            throw StoreError("no record to describe the characteristic in");
        }
        StoreInUse store = find_store(source);
        StoreBackend &backend = *store->backend;
        int32_t id = find_named(backend, name_or_id);
        // The id comes from one lookup and the row from another, which may find nothing, hence the
        // second check below.
        std::optional<CharacteristicRow> found = backend.characteristic(id, StoredCounts::left_out);
        if (!found) {
            throw no_characteristic_named(backend, name_or_id);
        }
        *record = record_of(*found);
        return id;
    });
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ListCharacteristics(int32_t source,
                                                          PROCESS_CHARACTERISTIC_RECORD *records,
                                                          int32_t capacity)
{
    // Failure is -1 here, as 0 is the count of a store without characteristics.
    return at_boundary<int32_t>(-1, [&] {
        StoreInUse store = find_store(source);
        std::vector<PROCESS_CHARACTERISTIC_RECORD> found;
        for (const CharacteristicRow &row :
             store->backend->characteristics(StoredCounts::counted)) {
            found.push_back(record_of(row));
        }
        copy_entries(found, 0, records, capacity);
        // The full count, even when fewer fitted: with 5 characteristics and a capacity of 3, 3
        // records are written and 5 is returned. A null `records` thus asks for the count alone.
        return static_cast<int32_t>(found.size());
    });
}
