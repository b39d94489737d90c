// The record files of ImportProcessData imported in one write transaction,
// with what each file added for the import log's entry of it.
#ifndef ZEP_CSV_IMPORT_H
#define ZEP_CSV_IMPORT_H

#include "process_store.h"
#include "store_backend.h"

#include <functional>
#include <string>
#include <vector>

namespace zep_store {

// What one record file added: its record lines, per characteristic the
// subgroups and values, and the earliest and latest time stamp of its
// subgroups ("" without any).
struct RecordFileTally {
    int64_t records = 0;
    std::vector<ImportedPart> parts;
    std::string first_time;
    std::string last_time;
};

// Called inside the transaction before and after each file, by its index.
struct RecordFileHooks {
    std::function<void(StoreWriter &, size_t)> before;
    std::function<void(StoreWriter &, size_t, const RecordFileTally &)> after;
};

void import_record_files(const std::string &store_path, const std::vector<std::string> &paths,
                         ZEP_IMPORT_PROGRESS progress, void *context, const RecordFileHooks &hooks);

} // namespace zep_store

#endif
