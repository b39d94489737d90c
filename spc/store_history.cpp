/*
 * Reads a store's history lists, such as imports, limits, inspection sizes and subgroup periods,
 * into vectors the caller owns. Each public function wraps one C listing call in a lambda that
 * supplies the store handle and, where needed, the characteristic. A shared template runs that
 * lambda until the buffer holds the full list, and turns a negative result into a DataError.
 */
#include "store_history.h"

#include "spc_errors.h"

namespace zeptrend::spc {

namespace {

// The records that `list(records, capacity)` writes, asked for once to
// count them and once to read them; again when the store grew in between.
template <typename Record, typename List>
std::vector<Record> listed(List list)
{
    // Starting empty makes the first call a pure count: capacity is 0 and data() may be null.
    std::vector<Record> records;
    for (;;) {
        const std::int32_t total = list(records.data(), static_cast<std::int32_t>(records.size()));
        // Must come before the casts below, since a negative total would turn into a huge size.
        if (total < 0) {
            throw DataError(GetStoreError());
        }
        // With 3 records the first pass sees 3 > 0 and grows the buffer, and the second returns
        // them. Had the store reached 5 by then, a third pass would follow; had it shrunk to 2,
        // the spare record is cut off. An empty list returns after one call.
        if (static_cast<std::size_t>(total) <= records.size()) {
            records.resize(static_cast<std::size_t>(total));
            return records;
        }
        records.resize(static_cast<std::size_t>(total));
    }
}

} // namespace

std::vector<PROCESS_IMPORT_RECORD> stored_imports(const OpenStore &store)
{
    // The record type has to be spelled out because it can't be deduced from the lambda. Capturing
    // by reference is enough, as the lambda is only called before listed returns.
    return listed<PROCESS_IMPORT_RECORD>(
        [&](PROCESS_IMPORT_RECORD *records, std::int32_t capacity) {
            return ListImports(store.source(), records, capacity);
        });
}

std::vector<PROCESS_LIMIT_SETTING> stored_limit_settings(const OpenStore &store,
                                                         std::int32_t characteristic_id)
{
    return listed<PROCESS_LIMIT_SETTING>(
        [&](PROCESS_LIMIT_SETTING *records, std::int32_t capacity) {
            return ListLimitSettings(store.source(), characteristic_id, records, capacity);
        });
}

std::vector<PROCESS_CHART_LIMITS> stored_chart_limits(const OpenStore &store,
                                                      std::int32_t characteristic_id)
{
    return listed<PROCESS_CHART_LIMITS>([&](PROCESS_CHART_LIMITS *records, std::int32_t capacity) {
        return ListChartLimits(store.source(), characteristic_id, records, capacity);
    });
}

std::vector<PROCESS_INSPECTION_SIZE> stored_inspection_sizes(const OpenStore &store,
                                                             std::int32_t characteristic_id)
{
    return listed<PROCESS_INSPECTION_SIZE>(
        [&](PROCESS_INSPECTION_SIZE *records, std::int32_t capacity) {
            return ListInspectionSizes(store.source(), characteristic_id, records, capacity);
        });
}

std::vector<PROCESS_SUBGROUP_PERIOD> stored_subgroup_periods(const OpenStore &store,
                                                             std::int32_t characteristic_id)
{
    return listed<PROCESS_SUBGROUP_PERIOD>(
        [&](PROCESS_SUBGROUP_PERIOD *records, std::int32_t capacity) {
            return ListSubgroupPeriods(store.source(), characteristic_id, records, capacity);
        });
}

} // namespace zeptrend::spc
