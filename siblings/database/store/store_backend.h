// A process store as the library's operations see it, whichever back end
// holds it: the one interface between the exports and a back end. A back end
// reports its failures as StoreErrors; its own codes stay inside it. The
// exports turn what it gives into the records of process_store.h.
#ifndef ZEP_STORE_BACKEND_H
#define ZEP_STORE_BACKEND_H

#include "store_rows.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zep_store {

// Finding a characteristic by its id or its name.
class CharacteristicLookup {
public:
    virtual ~CharacteristicLookup() = default;
    // The id, when the store holds a characteristic of that id.
    virtual std::optional<int32_t> characteristic_with_id(int64_t id) = 0;
    // The id of the characteristic of that name, when there is one.
    virtual std::optional<int32_t> characteristic_named(std::string_view name) = 0;
};

// One selection, read in one consistent state of the store: the subgroups of
// a characteristic, from a given one on in selection order (interval key,
// time stamp, subgroup id), and their values.
class SelectionCursor {
public:
    virtual ~SelectionCursor() = default;
    virtual SelectionSize size() const = 0;
    // Counts of the store that bound the keys of the selection cheaply.
    virtual StoreKeyCounts store_key_counts() = 0;
    // The keys of the selection, counted in it: its distinct definition keys,
    // 1 for its characteristic when it has subgroups, its distinct value
    // keys and those of them that are counted keys.
    virtual int64_t selection_key_count() = 0;
    // The next entries of each kind into the caller's buffer, as
    // FetchSelectedEntries hands them out; the number written.
    virtual int32_t fetch_subgroups(void *buffer, int32_t count) = 0;
    virtual int32_t fetch_values(void *buffer, int32_t count) = 0;
};

// An open store.
class StoreBackend : public CharacteristicLookup {
public:
    // The store as messages name it.
    virtual const std::string &name() const = 0;
    // Every characteristic, in ascending id order, or the one of `id`.
    virtual std::vector<CharacteristicRow> characteristics(StoredCounts counts) = 0;
    virtual std::optional<CharacteristicRow> characteristic(int32_t id, StoredCounts counts) = 0;
    // Nothing when the store has no characteristic `id`.
    virtual std::optional<StoredKeyTime> key_time(int32_t id) = 0;
    virtual std::optional<StoredSpan> subgroup_span(int32_t id) = 0;
    // The counted keys of characteristic `id`, ascending.
    virtual std::optional<std::vector<int32_t>> counted_keys(int32_t id) = 0;
    // The definitions of the keys (ascending, distinct) that the store holds.
    virtual std::vector<DefinitionRow> definitions(const std::vector<int32_t> &keys) = 0;
    // Every definition.
    virtual std::vector<DefinitionRow> every_definition() = 0;
    // The latest `latest` subgroups of characteristic `id`, all of them for
    // 0, with their values; refuses an unknown characteristic.
    virtual std::unique_ptr<SelectionCursor> select(int32_t id, int32_t latest) = 0;
    // The import log, oldest first, and the limit settings of characteristic
    // `id` (of every one for 0) by characteristic, effective time and id.
    virtual std::vector<ImportLogRow> imports() = 0;
    // The parts of import `id`, by characteristic.
    virtual std::vector<ImportedPart> import_parts(int32_t id) = 0;
    virtual std::vector<LimitSettingRow> limit_settings(int32_t id) = 0;
    // The periods of the characteristic's subgroups that imports grouped by
    // one, by subgroup id.
    virtual std::vector<SubgroupPeriod> subgroup_periods(int32_t id) = 0;
    // The chart limits kept with characteristic `id` (with every one for 0)
    // by characteristic, chart, statistic, effective time and id.
    virtual std::vector<ChartLimitsRow> chart_limits(int32_t id) = 0;
    // The inspection sizes of the characteristic's subgroups that have one,
    // by subgroup id.
    virtual std::vector<InspectionSizeRow> inspection_sizes(int32_t id) = 0;
};

// Writing a store, inside one write transaction. Rows that the schema
// refuses fail with StoreError::rejects_row().
class StoreWriter : public CharacteristicLookup {
public:
    virtual void add_characteristic(const NewCharacteristic &row) = 0;
    virtual void add_definition(int32_t key, int32_t counting_mode, std::string_view name) = 0;
    virtual void add_counted_key(int32_t characteristic_id, int32_t value_key) = 0;
    virtual void add_subgroup(const SubgroupRow &row) = 0;
    virtual void add_value(const ValueRow &row) = 0;
    // Adds `count` to the value_count of a stored subgroup.
    virtual void add_to_value_count(int32_t subgroup_id, int64_t count) = 0;
    // Gives a subgroup, added or stored, its inspection size.
    virtual void add_inspection_size(const InspectionSizeRow &row) = 0;
    // Records that `value_key` occurs among the characteristic's values.
    virtual void note_value_key(int32_t characteristic_id, int32_t value_key) = 0;
    virtual int32_t characteristic_of_subgroup(int32_t subgroup_id) = 0;
    // The characteristic of that name with its settings, when there is one.
    virtual std::optional<StoredCharacteristic> characteristic_settings(std::string_view name) = 0;
    virtual void set_key_time(int32_t id, std::string_view unit, std::string_view origin) = 0;
    // The first definition of that counting mode and name, by key.
    virtual std::optional<int64_t> definition_named(int32_t counting_mode,
                                                    std::string_view name) = 0;
    // The first of `count` consecutive ids for new subgroups, above every id
    // stored and never handed to another writer; beyond 2^31 - 1 when the
    // store has no room for them.
    virtual int64_t new_subgroup_ids(int64_t count) = 0;
    // The largest id or key stored, 0 in an empty table.
    virtual int64_t largest_characteristic_id() = 0;
    virtual int64_t largest_definition_key() = 0;
    // The earliest import of that digest, when there is one.
    virtual std::optional<ImportLogRow> import_with_digest(std::string_view digest) = 0;
    // Adds an import to the log with its parts; row.id is assigned, and
    // returned. row.characteristics, subgroups and values are not stored:
    // the parts say them.
    virtual int32_t add_import(const ImportLogRow &row, const std::vector<ImportedPart> &parts) = 0;
    // The characteristic's settings at the time `at` ("" the start), as the
    // history has them: the latest setting effective at or before it.
    virtual std::optional<LimitSettingRow> setting_in_force(int32_t id, std::string_view at) = 0;
    // Adds a setting to the history (row.id is assigned, and returned) and
    // gives the characteristic's own columns the latest setting.
    virtual int32_t add_limit_setting(const LimitSettingRow &row) = 0;
    // Keeps chart limits beside the earlier ones; row.id is assigned, and
    // returned.
    virtual int32_t add_chart_limits(const ChartLimitsRow &row) = 0;
    // A copy's history: the characteristic's settings replaced by `rows`, each
    // with its id, the characteristic's own columns left as they are.
    virtual void put_limit_settings(int32_t id, const std::vector<LimitSettingRow> &rows) = 0;
};

} // namespace zep_store

#endif
