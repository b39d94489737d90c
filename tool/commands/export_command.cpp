// zeptrend export: the stored values of one characteristic as a plain table,
// one row per value (time stamp, subgroup, value, interval key), which
// zeptrend import --table reads back into subgroups of the same values and
// time stamps.
#include "commands.h"
#include "spc/stored_selection.h"

namespace zeptrend {

CommandOutput run_export(const ExportOptions &options)
{
    const spc::OpenStore store(options.store_path);
    const PROCESS_CHARACTERISTIC_RECORD record = store.characteristic(options.characteristic);
    const std::string name(record.name);
    // The value column is named after the characteristic, unless another
    // column has that name: a header or a JSON object holds each name once.
    const bool name_taken = name == "time" || name == "subgroup" || name == "key";
    const std::string value_column = name_taken ? "value" : name;
    Table table{"values",
                "Values of " + name,
                TableLayout::rows,
                {{"time", "Time"},
                 {"subgroup", "Subgroup"},
                 {value_column, value_column},
                 {"key", "Key"}},
                {}};
    spc::for_each_stored_subgroup(store, record, spc::StoredValues::all, [&](const spc::StoredSubgroup &subgroup) {
        const auto row = [&](Cell value) {
            table.rows.push_back({subgroup.recorded_at, std::int64_t{subgroup.subgroup_id},
                                  std::move(value), std::int64_t{subgroup.interval_key}});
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
    CommandOutput output;
    output.report.tables = {std::move(table)};
    return output;
}

} // namespace zeptrend
