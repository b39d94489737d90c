/* OpenCharacteristicRecords, ReadCharacteristicRecord and
 * CloseCharacteristicRecords: a record set holds, for each subgroup entry it
 * was opened with, the record of that subgroup's characteristic as the store
 * held it at the open. */
#include "characteristic_lookup.h"
#include "field_helpers.h"
#include "process_store.h"
#include "store_message.h"
#include "store_registry.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace zep_store {

namespace {

struct RecordSet {
    std::vector<PROCESS_CHARACTERISTIC_RECORD> records;
    // Per subgroup entry: its index in `records`, or -1 when its
    // characteristic is not in the store.
    std::vector<int32_t> record_of_subgroup;
};

std::mutex record_sets_mutex;
std::map<intptr_t, RecordSet> record_sets;
intptr_t last_record_handle = 0;

// Reads the record of each characteristic that the subgroups name, once;
// the trend library reads no counts, so the records carry none. Subgroups
// come in runs of one characteristic, so a run looks its record up once.
RecordSet open_record_set(OpenStore &open, const void *subgroups, int32_t subgroup_count)
{
    StoreBackend &store = *open.backend;
    RecordSet set;
    set.record_of_subgroup.reserve(static_cast<size_t>(subgroup_count));
    std::map<int32_t, int32_t> record_of_characteristic;
    auto record_index = [&](int32_t characteristic_id) {
        auto [found, added] = record_of_characteristic.try_emplace(characteristic_id, -1);
        if (!added) {
            return found->second;
        }
        if (std::optional<CharacteristicRow> row =
                store.characteristic(characteristic_id, StoredCounts::left_out)) {
            if (auto in_use = open.limits_in_use.find(characteristic_id);
                in_use != open.limits_in_use.end()) {
                row->unit = in_use->second.unit;
                row->upper_limit = in_use->second.upper_limit;
                row->lower_limit = in_use->second.lower_limit;
                row->target = in_use->second.target;
            }
            found->second = static_cast<int32_t>(set.records.size());
            set.records.push_back(record_of(*row));
        }
        return found->second;
    };
    int32_t run_characteristic = 0;
    int32_t run_record = -1;
    for_each_entry<PROCESS_SUBGROUP_ENTRY>(
        subgroups, subgroup_count, [&](const PROCESS_SUBGROUP_ENTRY &entry) {
            if (set.record_of_subgroup.empty() || entry.characteristic_id != run_characteristic) {
                run_characteristic = entry.characteristic_id;
                run_record = record_index(run_characteristic);
            }
            set.record_of_subgroup.push_back(run_record);
        });
    return set;
}

} // namespace

} // namespace zep_store

using namespace zep_store;

ZEP_HOST_EXTERN intptr_t ZEP_HOST_CALL OpenCharacteristicRecords(int32_t source,
                                                                 const void *subgroups,
                                                                 int32_t subgroup_count,
                                                                 int32_t record_option)
{
    static_cast<void>(record_option);
    return at_boundary<intptr_t>(0, [&] {
        if (subgroups == nullptr || subgroup_count <= 0) {
            throw StoreError("no subgroup entries to open characteristic records for");
        }
        StoreInUse store = find_store(source);
        RecordSet set = open_record_set(*store, subgroups, subgroup_count);
        std::lock_guard lock(record_sets_mutex);
        record_sets.emplace(++last_record_handle, std::move(set));
        return last_record_handle;
    });
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ReadCharacteristicRecord(intptr_t records, int32_t index,
                                                               void *record)
{
    std::lock_guard lock(record_sets_mutex);
    auto found = record_sets.find(records);
    if (found == record_sets.end() || record == nullptr || index < 0) {
        return 0;
    }
    const RecordSet &set = found->second;
    if (static_cast<size_t>(index) >= set.record_of_subgroup.size()) {
        return 0;
    }
    int32_t which = set.record_of_subgroup[static_cast<size_t>(index)];
    if (which < 0) {
        return 0;
    }
    std::memcpy(record, &set.records[static_cast<size_t>(which)],
                sizeof(PROCESS_CHARACTERISTIC_RECORD));
    return 1;
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL CloseCharacteristicRecords(intptr_t records)
{
    std::lock_guard lock(record_sets_mutex);
    return record_sets.erase(records) == 1 ? 1 : 0;
}
