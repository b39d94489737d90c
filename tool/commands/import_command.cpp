// zeptrend import: creates or extends a process store, in one transaction,
// from CSV files of the store's own record format through the database
// library's ImportProcessData, or from a plain table of measurements through
// its ImportMeasurements.
#include "commands.h"
#include "progress_bar.h"
#include "spc/store_access.h"
#include "store_locator_text.h"
#include "time_keys.h"
#include "tool_errors.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include <stdlib.h>
#include <unistd.h>

namespace zeptrend {

Table characteristic_table(const spc::OpenStore &store)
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

namespace {

void ZEP_HOST_CALL show_progress(void *context, int64_t bytes_done, int64_t bytes_total)
{
    static_cast<ProgressBar *>(context)->show(bytes_done, bytes_total);
}

// Standard input kept in a temporary file of its own while the database
// library imports it: the library reads its files by path, and twice (their
// size for the progress, then their lines).
class StandardInputCopy {
public:
    StandardInputCopy()
    {
        check_standard_input_open();
        path_ = (std::filesystem::temp_directory_path() / "zeptrend-input-XXXXXX").string();
        const int descriptor = mkstemp(path_.data());
        if (descriptor < 0) {
            throw DataError("cannot keep standard input in a temporary file: " +
                            std::string(std::strerror(errno)));
        }
        close(descriptor);
        std::ofstream copy(path_, std::ios::binary | std::ios::trunc);
        if (std::cin.peek() != std::char_traits<char>::eof()) {
            copy << std::cin.rdbuf();
        }
        if (!copy.flush() || std::cin.bad()) {
            throw DataError("cannot keep standard input in the temporary file " + path_);
        }
    }
    StandardInputCopy(const StandardInputCopy &) = delete;
    StandardInputCopy &operator=(const StandardInputCopy &) = delete;
    ~StandardInputCopy()
    {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }

    const std::string &path() const { return path_; }

    // `message` naming standard input where it names the copy.
    std::string named(std::string message) const
    {
        for (auto at = message.find(path_); at != std::string::npos;
             at = message.find(path_, at)) {
            message.replace(at, path_.size(), "standard input");
        }
        return message;
    }

private:
    std::string path_;
};

std::string import_time()
{
    return zep_time::format_time_stamp(std::time(nullptr)).value_or("1970-01-01T00:00:00");
}

MeasurementBatch read_batch(const TableImportOptions &options)
{
    std::ifstream file = open_csv_file(options.table_path);
    CsvReader reader(file, csv_source_name(options.table_path), options.dialect);
    MeasurementBatch batch = read_measurement_table(reader, options, import_time());
    if (!options.characteristics_path.empty()) {
        std::ifstream characteristics = open_csv_file(options.characteristics_path);
        CsvReader settings(characteristics, csv_source_name(options.characteristics_path),
                           options.dialect);
        apply_characteristics_file(settings, batch);
    }
    return batch;
}

Table imported_table(const MeasurementBatch &batch)
{
    Table table{"imported",
                "Imported from the table",
                TableLayout::rows,
                {{"name", "Characteristic"},
                 {"subgroups", "Subgroups"},
                 {"values", "Values"},
                 {"missing", "Missing values skipped"}},
                {}};
    std::vector<std::int64_t> subgroups(batch.characteristics.size());
    std::vector<std::int64_t> values(batch.characteristics.size());
    for (const auto &subgroup : batch.subgroups) {
        const auto c = static_cast<std::size_t>(subgroup.characteristic);
        ++subgroups[c];
        values[c] += subgroup.value_count;
    }
    for (std::size_t c = 0; c < batch.characteristics.size(); ++c) {
        table.rows.push_back({std::string(batch.characteristics[c].name), subgroups[c], values[c],
                              batch.missing[c]});
    }
    return table;
}

CommandOutput run_table_import(const ImportOptions &options)
{
    const MeasurementBatch batch = read_batch(options.table);
    if (ImportMeasurements(options.store_path.c_str(), batch.characteristics.data(),
                           static_cast<int32_t>(batch.characteristics.size()),
                           batch.subgroups.data(), static_cast<int32_t>(batch.subgroups.size()),
                           batch.values.data(), static_cast<int32_t>(batch.values.size())) == 0) {
        throw DataError(GetStoreError());
    }
    const spc::OpenStore store(options.store_path);
    CommandOutput output;
    output.stored_in = zep_text::shown_locator(options.store_path);
    output.report.tables = {{"import",
                             "Import",
                             TableLayout::fields,
                             {{"store", "Store"},
                              {"table", "Table"},
                              {"rows", "Rows read"}},
                             {{zep_text::shown_locator(options.store_path), csv_source_name(options.table.table_path),
                               batch.rows}}},
                            imported_table(batch), characteristic_table(store)};
    return output;
}

} // namespace

CommandOutput run_import(const ImportOptions &options)
{
    if (!options.table.table_path.empty()) {
        return run_table_import(options);
    }
    std::optional<StandardInputCopy> input;
    std::vector<const char *> paths;
    for (const auto &path : options.csv_paths) {
        if (path == "-" && !input) {
            input.emplace();
        }
        paths.push_back(path == "-" ? input->path().c_str() : path.c_str());
    }
    {
        ProgressBar bar;
        if (ImportProcessData(options.store_path.c_str(), paths.data(),
                              static_cast<int32_t>(paths.size()), show_progress, &bar) == 0) {
            const std::string message = GetStoreError();
            throw DataError(input ? input->named(message) : message);
        }
    }
    const spc::OpenStore store(options.store_path);
    CommandOutput output;
    output.stored_in = zep_text::shown_locator(options.store_path);
    output.report.tables = {{"import",
                             "Import",
                             TableLayout::fields,
                             {{"store", "Store"}, {"files", "Files imported"}},
                             {{zep_text::shown_locator(options.store_path), static_cast<std::int64_t>(paths.size())}}},
                            characteristic_table(store)};
    return output;
}

} // namespace zeptrend
