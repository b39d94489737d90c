/* ImportLoggedProcessData: the record files of ImportProcessData, each
 * recorded in the store's import log in the same transaction. */
#include "csv_import.h"
#include "import_log.h"
#include "process_store.h"
#include "store_error.h"
#include "store_message.h"

#include <string>
#include <vector>

using namespace zep_store;

// Prepares one log row per file, then hands the import two hooks that check and complete those
// rows. The returned id is that of the row added last; the ids of earlier files are overwritten.
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ImportLoggedProcessData(
    const char *store_path, const char *const *csv_paths, const PROCESS_IMPORT_SOURCE *sources,
    int32_t csv_count, ZEP_IMPORT_PROGRESS progress, void *context)
{
    return at_boundary<int32_t>(0, [&] {
        if (store_path == nullptr || csv_count < 1 || csv_paths == nullptr || sources == nullptr) {
            throw StoreError("no store path, or no list of CSV files and their sources, given");
        }
        std::vector<std::string> paths;
        std::vector<ImportLogRow> rows;
        for (int32_t index = 0; index < csv_count; ++index) {
            if (csv_paths[index] == nullptr) {
                throw StoreError("CSV file " + std::to_string(index + 1) + " has no path");
            }
            // `paths`, `rows` and `sources` share one index, which the hooks receive. Both vectors
            // are filled completely before the import starts, as the hooks refer to their
            // elements.
            paths.emplace_back(csv_paths[index]);
            // Record files carry their subgroups as they are, by no period.
            ImportLogRow &row = rows.emplace_back(log_row_of(sources[index]));
            row.subgroup_seconds = 0;
            row.subgroup_origin.clear();
        }
        int32_t id = 0;
        RecordFileHooks hooks;
        // Refuses a file by its digest unless its own source carries the flag to import again.
        hooks.before = [&](StoreWriter &store, size_t index) {
            refuse_logged_bytes(store, sources[index], rows[index]);
        };
        hooks.after = [&](StoreWriter &store, size_t index, const RecordFileTally &tally) {
            ImportLogRow &row = rows[index];
            // The caller's row count gives way to the number of records tallied while reading, and
            // the time range comes from the same tally.
            row.rows_read = tally.records;
            row.first_time = tally.first_time;
            row.last_time = tally.last_time;
            id = store.add_import(row, tally.parts);
        };
        import_record_files(store_path, paths, progress, context, hooks);
        return id;
    });
}
