// zeptrend export: the stored values of one characteristic as a plain table,
// one row per value (time stamp, subgroup, value, interval key, and the
// subgroup's inspection size where the characteristic has them), which
// zeptrend import --table reads back into subgroups of the same values and
// time stamps; or the records of one or every characteristic in the store's
// record format, which zeptrend import reads back into the same store.
#include "commands.h"
#include "spc/store_history.h"
#include "spc/stored_selection.h"
#include "store_records.h"

#include <map>

namespace zeptrend {

namespace {

Report plain_table(const spc::OpenStore &store, const PROCESS_CHARACTERISTIC_RECORD &record)
{
    const std::string name(record.name);
    // Each subgroup's inspection size, in a column of its own when any has one.
    std::map<std::int32_t, double> sizes;
    for (const PROCESS_INSPECTION_SIZE &size :
         spc::stored_inspection_sizes(store, record.characteristic_id)) {
        const double inspected = size.inspection_size; // a copy of the packed field
        sizes.emplace(size.subgroup_id, inspected);
    }
    // The value column is named after the characteristic, unless another
    // column has that name: a header or a JSON object holds each name once.
    const bool name_taken = name == "time" || name == "subgroup" || name == "key" ||
                            (!sizes.empty() && name == "inspection_size");
    const std::string value_column = name_taken ? "value" : name;
    Table table{
        "values",
        "Values of " + name,
        TableLayout::rows,
        {{"time", "Time"}, {"subgroup", "Subgroup"}, {value_column, value_column}, {"key", "Key"}},
        {}};
    if (!sizes.empty()) {
        table.columns.push_back({"inspection_size", "Inspection size"});
    }
    spc::for_each_stored_subgroup(
        store, record, spc::StoredValues::all, [&](const spc::StoredSubgroup &subgroup) {
            const auto row = [&](Cell value) {
                table.rows.push_back({subgroup.recorded_at, std::int64_t{subgroup.subgroup_id},
                                      std::move(value), std::int64_t{subgroup.interval_key}});
                if (!sizes.empty()) {
                    const auto size = sizes.find(subgroup.subgroup_id);
                    table.rows.back().push_back(size == sizes.end() ? Cell()
                                                                    : number_cell(size->second));
                }
            };
            // A subgroup without values (none of a record import's values, or
            // all filtered out) keeps a row with its value missing, so that the
            // table shows every stored subgroup.
            if (subgroup.values.empty()) {
                row(Cell());
            }
            for (const double value : subgroup.values) {
                row(number_cell(value));
            }
            return true;
        });
    Report report;
    report.tables = {std::move(table)};
    return report;
}

} // namespace

CommandOutput run_export(const ExportOptions &options)
{
    const spc::OpenStore store(options.store_path);
    CommandOutput output;
    if (!options.records) {
        output.report = plain_table(store, store.characteristic(options.characteristic));
    } else if (options.characteristic.empty()) {
        output.report = store_records(store, store.characteristics());
    } else {
        output.report = store_records(store, {store.characteristic(options.characteristic)});
    }
    return output;
}

} // namespace zeptrend
