/* GetKeyTime, GetSubgroupSpan, ListCountedKeys, ListSubgroupPeriods and
 * ListInspectionSizes: what a characteristic's interval keys count, the first
 * and last of its stored subgroups, the value keys that its percentages
 * count, the periods that its subgroups cover and what they inspected. */
#include "field_helpers.h"
#include "process_store.h"
#include "store_message.h"
#include "store_registry.h"
#include "time_keys.h"

#include <memory>
#include <string>
#include <vector>

using namespace zep_store;

namespace {

// Only builds the failure, for the caller to throw. The exports below use it when the back end
// knows no characteristic of that id.
StoreError no_characteristic(const StoreBackend &store, int32_t id)
{
    return StoreError("store " + quoted(store.name()) + " has no characteristic " +
                      std::to_string(id));
}

} // namespace

// Returns 1 with the record filled, 0 when the characteristic's interval keys have no known time
// unit, and -1 on failure.
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL GetKeyTime(int32_t source, int32_t characteristic_id,
                                                 PROCESS_KEY_TIME *key_time)
{
    return at_boundary<int32_t>(-1, [&] {
        StoreInUse store = find_store(source);
        if (key_time == nullptr) {
            throw StoreError("no record for the key time given");
        }
        *key_time = PROCESS_KEY_TIME{};
        // The record was cleared before this lookup, so that a result of 0 or a failure from here
        // on leaves zeros in it, not what an earlier call wrote.
        const std::optional<StoredKeyTime> stored = store->backend->key_time(characteristic_id);
        // No value means that the characteristic does not exist; one that exists without a time
        // unit still yields a value and is told apart below.
        if (!stored) {
            throw no_characteristic(*store->backend, characteristic_id);
        }
        const auto unit = zep_time::find_key_unit(stored->unit);
        if (!unit) {
            return 0;
        }
        // Length and name come from the unit that find_key_unit matched, while the origin is the
        // store's own text.
        key_time->unit_seconds = static_cast<int32_t>(unit->seconds);
        put_text(key_time->unit, sizeof key_time->unit, unit->name);
        put_text(key_time->origin, sizeof key_time->origin, stored->origin);
        return 1;
    });
}

// Returns 1 with the span filled, 0 with a cleared record when the characteristic has no
// subgroups, and -1 on failure.
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL GetSubgroupSpan(int32_t source, int32_t characteristic_id,
                                                      PROCESS_SUBGROUP_SPAN *span)
{
    return at_boundary<int32_t>(-1, [&] {
        StoreInUse store = find_store(source);
        if (span == nullptr) {
            throw StoreError("no record for the span given");
        }
        *span = PROCESS_SUBGROUP_SPAN{};
        const std::optional<StoredSpan> stored = store->backend->subgroup_span(characteristic_id);
        if (!stored) {
            throw no_characteristic(*store->backend, characteristic_id);
        }
        // Without subgroups there is no first or last one, so the stored keys and times are not
        // passed on.
        if (stored->subgroups == 0) {
            return 0;
        }
        span->first_interval_key = static_cast<int32_t>(stored->first_interval_key);
        span->last_interval_key = static_cast<int32_t>(stored->last_interval_key);
        // put_text cuts a time stamp that is too long for its field and fills the rest with zeros,
        // so the field ends in a NUL either way.
        put_text(span->first_recorded_at, sizeof span->first_recorded_at,
                 stored->first_recorded_at);
        put_text(span->last_recorded_at, sizeof span->last_recorded_at, stored->last_recorded_at);
        return 1;
    });
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ListCountedKeys(int32_t source, int32_t characteristic_id,
                                                      int32_t *keys, int32_t capacity)
{
    return at_boundary<int32_t>(-1, [&] {
        StoreInUse store = find_store(source);
        const std::optional<std::vector<int32_t>> counted =
            store->backend->counted_keys(characteristic_id);
        // An empty list is a valid answer and returns 0; only a missing list means that there is
        // no such characteristic.
        if (!counted) {
            throw no_characteristic(*store->backend, characteristic_id);
        }
        // Copies no more than `capacity` keys, while the return value counts them all, so a caller
        // can ask with null first and then size its array.
        copy_entries(*counted, 0, keys, capacity);
        return static_cast<int32_t>(counted->size());
    });
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ListSubgroupPeriods(int32_t source, int32_t characteristic_id,
                                                          PROCESS_SUBGROUP_PERIOD *periods,
                                                          int32_t capacity)
{
    return at_boundary<int32_t>(-1, [&] {
        StoreInUse store = find_store(source);
        // key_time is called only to see whether the characteristic exists: subgroup_periods
        // returns a plain vector, which would be empty both for an unknown id and for one without
        // periods.
        if (!store->backend->key_time(characteristic_id)) {
            throw no_characteristic(*store->backend, characteristic_id);
        }
        const std::vector<SubgroupPeriod> stored =
            store->backend->subgroup_periods(characteristic_id);
        for (size_t i = 0; periods != nullptr && i < stored.size() && i < size_t(capacity); ++i) {
            PROCESS_SUBGROUP_PERIOD &period = periods[i];
            // Each entry is cleared and then filled field by field, as the stored rows have other
            // types than the caller's records and cannot be copied as bytes.
            period = PROCESS_SUBGROUP_PERIOD{};
            period.first_subgroup_id = static_cast<int32_t>(stored[i].first_subgroup_id);
            period.last_subgroup_id = static_cast<int32_t>(stored[i].last_subgroup_id);
            period.seconds = static_cast<int32_t>(stored[i].seconds);
            put_text(period.origin, sizeof period.origin, stored[i].origin);
        }
        // Counts the stored periods, not the written ones: with 5 stored and room for 2, the
        // caller gets 2 entries and the result 5.
        return static_cast<int32_t>(stored.size());
    });
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ListInspectionSizes(int32_t source, int32_t characteristic_id,
                                                          PROCESS_INSPECTION_SIZE *records,
                                                          int32_t capacity)
{
    return at_boundary<int32_t>(-1, [&] {
        StoreInUse store = find_store(source);
        // The same existence test as in ListSubgroupPeriods, so that an unknown id fails with -1
        // instead of returning an empty list's 0.
        if (!store->backend->key_time(characteristic_id)) {
            throw no_characteristic(*store->backend, characteristic_id);
        }
        const std::vector<InspectionSizeRow> stored =
            store->backend->inspection_sizes(characteristic_id);
        for (size_t i = 0; records != nullptr && i < stored.size() && i < size_t(capacity); ++i) {
            records[i] = PROCESS_INSPECTION_SIZE{};
            records[i].subgroup_id = static_cast<int32_t>(stored[i].subgroup_id);
            records[i].inspection_size = stored[i].inspection_size;
        }
        return static_cast<int32_t>(stored.size());
    });
}
