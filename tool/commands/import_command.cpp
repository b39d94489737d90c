// zeptrend import: creates or extends a process store from CSV files through
// the database library's ImportProcessData, in one transaction.
#include "commands.h"
#include "progress_bar.h"
#include "store_access.h"
#include "tool_errors.h"

namespace zeptrend {

namespace {

void ZEP_HOST_CALL show_progress(void *context, int64_t bytes_done, int64_t bytes_total)
{
    static_cast<ProgressBar *>(context)->show(bytes_done, bytes_total);
}

Table characteristic_table(const OpenStore &store)
{
    Table table{"characteristics",
                "Characteristics in the store",
                TableLayout::rows,
                {{"id", "Id"},
                 {"name", "Name"},
                 {"unit", "Unit"},
                 {"subgroups", "Subgroups"},
                 {"values", "Values"}},
                {}};
    for (const auto &record : store.characteristics()) {
        table.rows.push_back({std::int64_t{record.characteristic_id}, std::string(record.name),
                              std::string(record.unit), std::int64_t{record.subgroup_count},
                              std::int64_t{record.value_count}});
    }
    return table;
}

} // namespace

CommandOutput run_import(const ImportOptions &options)
{
    std::vector<const char *> paths;
    for (const auto &path : options.csv_paths) {
        paths.push_back(path.c_str());
    }
    {
        ProgressBar bar;
        if (ImportProcessData(options.store_path.c_str(), paths.data(),
                              static_cast<int32_t>(paths.size()), show_progress, &bar) == 0) {
            throw DataError(GetStoreError());
        }
    }
    const OpenStore store(options.store_path);
    CommandOutput output;
    output.report.tables = {{"import",
                             "Import",
                             TableLayout::fields,
                             {{"store", "Store"}, {"files", "Files imported"}},
                             {{options.store_path, static_cast<std::int64_t>(paths.size())}}},
                            characteristic_table(store)};
    return output;
}

} // namespace zeptrend
