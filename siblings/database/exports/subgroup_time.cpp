/* GetKeyTime and GetSubgroupSpan: what a characteristic's interval keys
 * count, and the first and last of its stored subgroups. */
#include "field_helpers.h"
#include "process_store.h"
#include "store_message.h"
#include "store_registry.h"
#include "time_keys.h"

#include <memory>
#include <string>

using namespace zep_store;

namespace
{

StoreFailure no_characteristic(const OpenStore &store, int32_t id)
{
    return StoreFailure("store '" + store.path + "' has no characteristic " + std::to_string(id));
}

} // namespace

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL GetKeyTime(int32_t source, int32_t characteristic_id,
                                                 PROCESS_KEY_TIME *key_time)
{
    return at_boundary<int32_t>(-1, [&] {
        StoreInUse store = find_store(source);
        if (key_time == nullptr) {
            throw StoreFailure("no record for the key time given");
        }
        *key_time = PROCESS_KEY_TIME{};
        Statement query(store->db.get(), R"sql(
            SELECT key_unit, key_origin FROM characteristic WHERE characteristic_id = ?1)sql");
        query.bind(1, int64_t{characteristic_id});
        if (!query.step()) {
            throw no_characteristic(*store, characteristic_id);
        }
        const auto unit = zep_time::find_key_unit(query.text(0));
        if (!unit) {
            return 0;
        }
        key_time->unit_seconds = static_cast<int32_t>(unit->seconds);
        put_text(key_time->unit, sizeof key_time->unit, unit->name);
        put_text(key_time->origin, sizeof key_time->origin, query.text(1));
        return 1;
    });
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL GetSubgroupSpan(int32_t source, int32_t characteristic_id,
                                                      PROCESS_SUBGROUP_SPAN *span)
{
    return at_boundary<int32_t>(-1, [&] {
        StoreInUse store = find_store(source);
        if (span == nullptr) {
            throw StoreFailure("no record for the span given");
        }
        *span = PROCESS_SUBGROUP_SPAN{};
        Statement query(store->db.get(), R"sql(
            SELECT count(s.subgroup_id), min(s.interval_key), max(s.interval_key),
                   min(s.recorded_at), max(s.recorded_at)
            FROM characteristic c LEFT JOIN subgroup s ON s.characteristic_id = c.characteristic_id
            WHERE c.characteristic_id = ?1 GROUP BY c.characteristic_id)sql");
        query.bind(1, int64_t{characteristic_id});
        if (!query.step()) {
            throw no_characteristic(*store, characteristic_id);
        }
        if (query.integer(0) == 0) {
            return 0;
        }
        span->first_interval_key = static_cast<int32_t>(query.integer(1));
        span->last_interval_key = static_cast<int32_t>(query.integer(2));
        put_text(span->first_recorded_at, sizeof span->first_recorded_at, query.text(3));
        put_text(span->last_recorded_at, sizeof span->last_recorded_at, query.text(4));
        return 1;
    });
}
