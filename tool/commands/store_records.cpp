/*
 * Turns the chosen characteristics of an open store into a report with one table per kind of
 * record. A single pass over the characteristics fills the tables for settings, inspection sizes,
 * counted keys, subgroups and values, and collects the definition keys that the subgroups use.
 * Only after that pass are the definitions read, since the set of keys is not complete earlier.
 * Subgroup ids and definition keys tie the rows of the different tables together. Failed library
 * calls and texts that a record cannot hold end the work with a DataError, so no partial report is
 * returned.
 */
#include "store_records.h"

#include "safe_text.h"
#include "spc/store_history.h"
#include "spc/stored_selection.h"
#include "tool_errors.h"

#include <set>

namespace zeptrend {

namespace {

// The record kind serves as both the table's id and its title, and each field name as both the
// column's id and its heading, so the output carries the names of the format itself. Rows are
// added by position and must follow the order of `fields`.
Table record_table(const char *kind, std::initializer_list<const char *> fields)
{
    Table table{kind, kind, TableLayout::rows, {}, {}};
    for (const char *field : fields) {
        table.columns.push_back({field, field});
    }
    return table;
}

// A text field of a record, which is one line of UTF-8 text: a line break
// would end the record in the middle of the field, and bytes that are not
// UTF-8 would be written replaced, so that a re-import makes another name.
Cell record_text(const std::string &what, const char *text)
{
    const std::string field(text);
    // The line break is tested first, so a text with both faults is reported for the break.
    // valid_utf8 returns a repaired copy, and a difference from the field shows that something had
    // to be replaced.
    const char *fault = field.find_first_of("\r\n") != std::string::npos ? "holds a line break"
                        : zep_text::valid_utf8(field) != field           ? "is not UTF-8 text"
                                                                         : nullptr;
    if (fault != nullptr) {
        throw DataError(what + " \"" + zep_text::excerpt(field) + "\" " + fault +
                        ", which the record format cannot carry; copy the store file instead");
    }
    return field;
}

// A setting that the flags say is set, or an empty field.
Cell setting(const PROCESS_CHARACTERISTIC_RECORD &record, int32_t flag, double value)
{
    return cell_if((record.characteristic_flags & flag) != 0, value);
}

std::vector<Cell> characteristic_fields(const PROCESS_CHARACTERISTIC_RECORD &record)
{
    const std::string which = "characteristic " + std::to_string(record.characteristic_id);
    // The cells follow the column order given to record_table in store_records: upper before
    // lower, for the bounds as for the limits. In capability_parameters, index 0 is the upper
    // limit, 1 the lower limit and 2 the target, so swapping two of them would go unnoticed by the
    // compiler.
    return {std::int64_t{record.characteristic_id},
            record_text("the name of " + which, record.name),
            record_text("the unit of " + which, record.unit),
            setting(record, PROCESS_FLAG_UPPER_BOUND, record.upper_bound),
            setting(record, PROCESS_FLAG_LOWER_BOUND, record.lower_bound),
            setting(record, PROCESS_FLAG_UPPER_LIMIT, record.capability_parameters[0]),
            setting(record, PROCESS_FLAG_LOWER_LIMIT, record.capability_parameters[1]),
            setting(record, PROCESS_FLAG_TARGET, record.capability_parameters[2])};
}

std::vector<int32_t> counted_keys(const spc::OpenStore &store, int32_t characteristic_id)
{
    std::vector<int32_t> keys;
    // The first call offers room for 0 keys and so learns the total. With 5 keys, 5 <= 0 fails,
    // the vector grows to 5, and the second call fills it and ends the loop. If the total has
    // grown to 7 in between, the loop goes round once more; if it has shrunk, the resize cuts off
    // the unused tail. Without keys the first call is enough.
    for (;;) {
        const int32_t total = ListCountedKeys(store.source(), characteristic_id, keys.data(),
                                              static_cast<int32_t>(keys.size()));
        if (total < 0) {
            throw DataError(GetStoreError());
        }
        // Has to be worked out before the resize, which makes the size equal to the total and
        // would let the test succeed even when the keys did not fit.
        const bool complete = static_cast<std::size_t>(total) <= keys.size();
        keys.resize(static_cast<std::size_t>(total));
        if (complete) {
            return keys;
        }
    }
}

std::vector<PROCESS_DEFINITION_ENTRY> definitions(const spc::OpenStore &store,
                                                  const std::set<int32_t> &keys)
{
    const std::vector<int32_t> list(keys.begin(), keys.end());
    // The keys come from a set and are therefore distinct, so one entry is reserved for each of
    // them. The resize after the call drops the entries that were not filled.
    std::vector<PROCESS_DEFINITION_ENTRY> entries(list.size());
    const int32_t read = ReadDefinitionEntries(
        0, store.source(), 0, 0, 0, 0, list.data(), static_cast<int32_t>(list.size()),
        PROCESS_DEFINITIONS_OF_KEYS, entries.data(), static_cast<int32_t>(entries.size()));
    if (read < 0) {
        throw DataError(GetStoreError());
    }
    entries.resize(static_cast<std::size_t>(read));
    return entries;
}

} // namespace

Report store_records(const spc::OpenStore &store,
                     const std::vector<PROCESS_CHARACTERISTIC_RECORD> &characteristics)
{
    Table characteristic_table =
        record_table("characteristic", {"id", "name", "unit", "upper_bound", "lower_bound",
                                        "upper_limit", "lower_limit", "target"});
    Table definition_table =
        record_table("definition", {"definition_key", "counting_mode", "name"});
    Table counted_key_table = record_table("counted_key", {"characteristic", "value_key"});
    Table subgroup_table =
        record_table("subgroup", {"subgroup_id", "characteristic", "definition_key", "interval_key",
                                  "stored_count", "recorded_at"});
    Table value_table = record_table("value", {"subgroup_id", "position", "value_key", "value"});
    Table inspection_size_table =
        record_table("inspection_size", {"subgroup_id", "inspection_size"});
    std::set<int32_t> definition_keys;
    for (const PROCESS_CHARACTERISTIC_RECORD &record : characteristics) {
        const std::int64_t id = record.characteristic_id;
        characteristic_table.rows.push_back(characteristic_fields(record));
        for (const PROCESS_INSPECTION_SIZE &size :
             spc::stored_inspection_sizes(store, record.characteristic_id)) {
            inspection_size_table.rows.push_back(
                {std::int64_t{size.subgroup_id}, number_cell(size.inspection_size)});
        }
        for (const int32_t key : counted_keys(store, record.characteristic_id)) {
            counted_key_table.rows.push_back({id, std::int64_t{key}});
        }
        spc::for_each_stored_subgroup(
            store, record, spc::StoredValues::all_with_keys,
            [&](const spc::StoredSubgroup &subgroup) {
                // The same definition usually serves many subgroups; the set keeps its key once,
                // so that it gives one definition record.
                definition_keys.insert(subgroup.definition_key);
                subgroup_table.rows.push_back(
                    {std::int64_t{subgroup.subgroup_id}, id, std::int64_t{subgroup.definition_key},
                     std::int64_t{subgroup.interval_key}, std::int64_t{subgroup.stored_count},
                     subgroup.recorded_at});
                // `values` and `value_keys` run in parallel, one key for each value, which is why
                // the loop asks for all_with_keys. Each row repeats the subgroup's id, the only
                // link from a value back to its subgroup.
                for (std::size_t v = 0; v < subgroup.values.size(); ++v) {
                    value_table.rows.push_back({std::int64_t{subgroup.subgroup_id},
                                                std::int64_t{subgroup.value_keys[v].position},
                                                std::int64_t{subgroup.value_keys[v].value_key},
                                                number_cell(subgroup.values[v])});
                }
                return true;
            });
    }
    for (const PROCESS_DEFINITION_ENTRY &entry : definitions(store, definition_keys)) {
        definition_table.rows.push_back(
            {std::int64_t{entry.definition_key}, std::int64_t{entry.counting_mode},
             record_text("the name of definition " + std::to_string(entry.definition_key),
                         entry.name)});
    }
    Report report;
    report.tables = {std::move(characteristic_table), std::move(definition_table),
                     std::move(counted_key_table), std::move(subgroup_table),
                     std::move(value_table)};
    // Only stores that keep inspection sizes have the kind, which readers
    // of the earlier record files do not know.
    if (!inspection_size_table.rows.empty()) {
        report.tables.push_back(std::move(inspection_size_table));
    }
    return report;
}

} // namespace zeptrend
