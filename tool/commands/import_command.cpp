// zeptrend import: creates or extends a process store, in one transaction,
// from CSV files of the store's own record format through the database
// library's ImportLoggedProcessData, or from a plain table of measurements
// through its ImportLoggedInspectedMeasurements. Both record each input in the
// store's import log and refuse input whose bytes it holds already.
#include "commands.h"
#include "content_digest.h"
#include "progress_bar.h"
#include "spc/spc_errors.h"
#include "spc/store_access.h"
#include "spc/store_history.h"
#include "store_locator_text.h"
#include "time_keys.h"
#include "tool_errors.h"

#include <algorithm>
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

// Turns measurement input into one library import call and reports what the store holds
// afterwards. A plain table is parsed into a MeasurementBatch and handed over as arrays; record
// files are handed over as paths, with a progress callback. Either way each input first gets a log
// source with its name and digest, and standard input is first copied to a temporary file, so that
// it can be read more than once. Notes on overlapping time spans must be gathered before the
// import, since afterwards the new subgroups would belong to the stored span. A return of 0 from
// the library becomes a StoreError.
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

// The context is the ProgressBar that run_import passes with this callback, so the bar has to
// outlive the library call.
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
        // Checked before the file is created, so that a throw here leaves nothing behind on disk.
        check_standard_input_open();
        // mkstemp overwrites the six X in place, which is why path_ is passed as writable data and
        // holds the real name afterwards.
        path_ = (std::filesystem::temp_directory_path() / "zeptrend-input-XXXXXX").string();
        const int descriptor = mkstemp(path_.data());
        if (descriptor < 0) {
            throw DataError("cannot keep standard input in a temporary file: " +
                            std::string(std::strerror(errno)));
        }
        // Only the created file's name is needed from here on; the stream below opens it again by
        // path.
        close(descriptor);
        std::ofstream copy(path_, std::ios::binary | std::ios::trunc);
        // Inserting a stream buffer that yields no characters sets the fail bit of copy, and the
        // check below would then reject empty standard input. Peeking first lets it become an
        // empty file.
        if (std::cin.peek() != std::char_traits<char>::eof()) {
            copy << std::cin.rdbuf();
        }
        // The flush brings a write error, such as a full disk, to light here; the stream's
        // destructor would drop it silently.
        if (!copy.flush() || std::cin.bad()) {
            throw DataError("cannot keep standard input in the temporary file " + path_);
        }
    }
    // A second object with the same path would remove the file while the first still needs it.
    StandardInputCopy(const StandardInputCopy &) = delete;
    StandardInputCopy &operator=(const StandardInputCopy &) = delete;
    ~StandardInputCopy()
    {
        // The overload with an error code reports failure without throwing, as a destructor that
        // may run during unwinding must.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }

    const std::string &path() const { return path_; }

    // `message` naming standard input where it names the copy.
    std::string named(std::string message) const
    {
        // Searching on from the place of the last replacement reaches every occurrence, and the
        // loop ends because the new text does not contain the path.
        for (auto at = message.find(path_); at != std::string::npos; at = message.find(path_, at)) {
            message.replace(at, path_.size(), "standard input");
        }
        return message;
    }

private:
    std::string path_;
};

// The current time as a time stamp. The epoch stands in when the clock's value cannot be
// formatted, so the caller gets a stamp in either case.
std::string import_time()
{
    return zep_time::format_time_stamp(std::time(nullptr)).value_or("1970-01-01T00:00:00");
}

// The table of `options`, read from the file `read_path` and named `name`.
MeasurementBatch read_batch(const TableImportOptions &options, const std::string &read_path,
                            const std::string &name)
{
    std::ifstream file = open_csv_file(read_path);
    // The reader gets the name beside the stream, because the path may be that of the temporary
    // copy.
    CsvReader reader(file, name, options.dialect);
    MeasurementBatch batch = read_measurement_table(reader, options, import_time());
    // The settings are applied to a batch that the table has already filled, and their file is
    // read in the same dialect as the table.
    if (!options.characteristics_path.empty()) {
        std::ifstream characteristics = open_csv_file(options.characteristics_path);
        CsvReader settings(characteristics, csv_source_name(options.characteristics_path),
                           options.dialect);
        apply_characteristics_file(settings, batch);
    }
    return batch;
}

// Counts what the batch holds, not what the store holds. Subgroups refer to their characteristic
// by index, and missing runs parallel to characteristics. Two subgroups of 5 and 3 values under
// index 0 give that row 2 subgroups and 8 values; a characteristic without subgroups keeps its
// zeros.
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

// The import log's source of the input read from read_path, named `name`.
PROCESS_IMPORT_SOURCE logged_source(const std::string &name, bool again,
                                    const std::string &read_path)
{
    PROCESS_IMPORT_SOURCE source{};
    // The field must also hold the terminating null, so a name as long as the field is refused
    // already. Refusing it, rather than cutting it, keeps the logged name whole.
    if (name.size() >= sizeof source.name) {
        throw UsageError("the name " + name + " is longer than the " +
                         std::to_string(sizeof source.name - 1) +
                         " bytes that the import log keeps");
    }
    std::memcpy(source.name, name.c_str(), name.size() + 1);
    // The digest is made from the bytes at read_path, which for standard input are those of the
    // copy, while the log keeps the name.
    const std::optional<std::string> digest = zep_digest::file_sha256(read_path);
    if (!digest) {
        throw DataError("cannot read " + name + " again to make its digest");
    }
    std::memcpy(source.digest, digest->c_str(), digest->size() + 1);
    source.flags = again ? PROCESS_IMPORT_AGAIN : 0;
    return source;
}

// Adds what only a parsed table can tell: its row count and how its subgroups were formed. Sources
// of record files keep these fields zeroed by logged_source.
PROCESS_IMPORT_SOURCE import_source(const std::string &name, bool again,
                                    const std::string &read_path, const MeasurementBatch &batch)
{
    PROCESS_IMPORT_SOURCE source = logged_source(name, again, read_path);
    source.rows_read = batch.rows;
    source.subgroup_seconds = batch.subgroup_seconds;
    std::memcpy(source.subgroup_origin, batch.subgroup_origin.c_str(),
                std::min(batch.subgroup_origin.size() + 1, sizeof source.subgroup_origin));
    return source;
}

// The earliest and latest time stamp of each characteristic's subgroups in
// the batch; "" for one without subgroups.
std::vector<std::pair<std::string, std::string>> batch_spans(const MeasurementBatch &batch)
{
    std::vector<std::pair<std::string, std::string>> spans(batch.characteristics.size());
    for (const auto &subgroup : batch.subgroups) {
        auto &[first, last] = spans[static_cast<std::size_t>(subgroup.characteristic)];
        const std::string at = subgroup.recorded_at;
        // An empty first means no stamp seen yet and needs its own test, because "" would win
        // every minimum. The maximum needs none, as "" sorts before all other text. Stamps are
        // compared as text, which follows time while they share one fixed-width form: 09:59:00
        // sorts before 10:00:00.
        first = first.empty() ? at : std::min(first, at);
        last = std::max(last, at);
    }
    return spans;
}

// Whether the store is there to look into: a file that exists, or a store on
// a server that opens.
bool store_exists(const std::string &locator)
{
    if (!zep_text::is_server_locator(locator)) {
        std::error_code ignored;
        return std::filesystem::exists(locator, ignored);
    }
    // A server store cannot be looked up in the file system, so it is opened as a trial. A handle
    // above 0 means success and is closed at once, since only the answer is wanted.
    const int32_t source = OpenProcessStore(locator.c_str(), 1);
    if (source > 0) {
        CloseProcessStore(source);
    }
    return source > 0;
}

// A note for each characteristic whose new subgroups fall within the time
// span that the store holds of it already: late data are normal, doubled
// data are not, and the user is the one who can tell them apart.
std::vector<std::string> overlap_notes(const std::string &store_path, const MeasurementBatch &batch)
{
    std::vector<std::string> notes;
    // A first import has no stored subgroups to overlap with, and there is no store to open yet.
    if (!store_exists(store_path)) {
        return notes;
    }
    const spc::OpenStore store(store_path);
    const auto spans = batch_spans(batch);
    for (std::size_t c = 0; c < batch.characteristics.size(); ++c) {
        const auto &[first, last] = spans[c];
        const char *name = batch.characteristics[c].name;
        const int32_t id = FindCharacteristic(store.source(), name);
        // There is nothing to compare when the batch has no subgroups of this characteristic, or
        // when the store does not know its name, which an id of 0 tells.
        if (first.empty() || id == 0) {
            continue;
        }
        const std::optional<PROCESS_SUBGROUP_SPAN> stored = store.subgroup_span(id);
        // Both spans include their ends, so touching counts as overlap. With 08:00 to 12:00
        // stored, new subgroups from 12:00 to 15:00 are noted, and those from 12:01 on are not.
        if (stored && first <= stored->last_recorded_at && last >= stored->first_recorded_at) {
            notes.push_back(std::string("the subgroups of ") + name + " from " + first + " to " +
                            last + " fall within the time span the store holds of it already (" +
                            stored->first_recorded_at + " to " + stored->last_recorded_at +
                            "); they are added beside the stored ones");
        }
    }
    return notes;
}

// The refusal of input whose bytes the store holds already, with how to
// import it all the same.
std::string import_refusal(const std::string &store_path, bool again,
                           const std::vector<PROCESS_IMPORT_SOURCE> &sources)
{
    // Fetched before anything else, because opening the store below calls the library again and
    // could replace the text.
    const std::string message = GetStoreError();
    // The hint is no help to a user who gave --again already, and without a store there is no log
    // to search.
    if (again || !store_exists(store_path)) {
        return message;
    }
    const spc::OpenStore store(store_path);
    for (const PROCESS_IMPORT_RECORD &earlier : spc::stored_imports(store)) {
        for (const PROCESS_IMPORT_SOURCE &source : sources) {
            // The digests decide, not the names, so a renamed file is still recognised. One match
            // among the inputs is enough for the hint.
            if (std::strcmp(earlier.digest, source.digest) == 0) {
                return message + "; --again imports it once more";
            }
        }
    }
    return message;
}

} // namespace

// Reads from read_path but logs and reports under name; the two differ when the table came from
// standard input.
CommandOutput import_table(const std::string &store_path, const std::string &read_path,
                           const std::string &name, const TableImportOptions &table, bool again)
{
    const MeasurementBatch batch = read_batch(table, read_path, name);
    const PROCESS_IMPORT_SOURCE source = import_source(name, again, read_path, batch);
    const std::vector<std::string> notes = overlap_notes(store_path, batch);
    // The batch keeps ownership of the arrays passed here and stays alive until the report is
    // built. Inspection sizes go as null when there are none, because data() of an empty vector
    // need not be null.
    if (ImportLoggedInspectedMeasurements(
            store_path.c_str(), &source, batch.characteristics.data(),
            static_cast<int32_t>(batch.characteristics.size()), batch.subgroups.data(),
            static_cast<int32_t>(batch.subgroups.size()),
            batch.inspection_sizes.empty() ? nullptr : batch.inspection_sizes.data(),
            batch.values.data(), static_cast<int32_t>(batch.values.size())) == 0) {
        throw spc::StoreError(import_refusal(store_path, again, {source}));
    }
    // Opened only now, so that a store created by this import is found and its counts include the
    // new subgroups.
    const spc::OpenStore store(store_path);
    CommandOutput output;
    output.stored_in = zep_text::shown_locator(store_path);
    output.report.tables = {{"import",
                             "Import",
                             TableLayout::fields,
                             {{"store", "Store"}, {"table", "Table"}, {"rows", "Rows read"}},
                             {{zep_text::shown_locator(store_path), name, batch.rows}}},
                            imported_table(batch),
                            characteristic_table(store)};
    if (!notes.empty()) {
        output.report.tables.push_back(notes_table(notes));
    }
    return output;
}

CommandOutput run_import(const ImportOptions &options)
{
    if (!options.table.table_path.empty()) {
        // The copy is removed when this optional goes out of scope, which is after import_table
        // has returned.
        std::optional<StandardInputCopy> input;
        if (options.table.table_path == "-") {
            input.emplace();
        }
        return import_table(options.store_path, input ? input->path() : options.table.table_path,
                            csv_source_name(options.table.table_path), options.table,
                            options.again);
    }
    // Declared outside the loop because paths keeps a pointer into its path, and the file must
    // exist until the import is over.
    std::optional<StandardInputCopy> input;
    std::vector<const char *> paths;
    std::vector<PROCESS_IMPORT_SOURCE> sources;
    for (const auto &path : options.csv_paths) {
        // Standard input can be consumed only once, so a repeated "-" shares the first copy.
        if (path == "-" && !input) {
            input.emplace();
        }
        // These pointers stay valid because path is a reference into options and the copy's path
        // does not change. Taking path by value in the loop would leave them dangling.
        paths.push_back(path == "-" ? input->path().c_str() : path.c_str());
        sources.push_back(logged_source(csv_source_name(path), options.again, paths.back()));
    }
    {
        ProgressBar bar;
        if (ImportLoggedProcessData(options.store_path.c_str(), paths.data(), sources.data(),
                                    static_cast<int32_t>(paths.size()), show_progress, &bar) == 0) {
            const std::string message = import_refusal(options.store_path, options.again, sources);
            // The library knows standard input only by the path of the copy, so its message is
            // reworded for the user.
            throw spc::StoreError(input ? input->named(message) : message);
        }
    }
    const spc::OpenStore store(options.store_path);
    CommandOutput output;
    output.stored_in = zep_text::shown_locator(options.store_path);
    output.report.tables = {
        {"import",
         "Import",
         TableLayout::fields,
         {{"store", "Store"}, {"files", "Files imported"}},
         {{zep_text::shown_locator(options.store_path), static_cast<std::int64_t>(paths.size())}}},
        characteristic_table(store)};
    return output;
}

} // namespace zeptrend
