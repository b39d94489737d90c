// The database library's import of any CSV file into a copy of a small
// store: an import that succeeds keeps every row the store held and adds
// exactly one row for each record of the file; one that fails leaves the
// store's file as it was and says why in a short printable message. Either
// way each subgroup's value count and the store's list of value keys agree
// with its values.
#include "csv_record.h"
#include "fuzz_check.h"
#include "process_store.h"
#include "safe_text.h"
#include "sqlite_inspection.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The store that every input is imported into a fresh copy of.
constexpr const char *base_records = "characteristic,1,w,g,,,510,490,500\n"
                                     "characteristic,2,d,,600,400,,,\n"
                                     "definition,1,0,weighed\n"
                                     "definition,2,1,counted\n"
                                     "counted_key,d,7\n"
                                     "subgroup,10,w,1,1,2,2024-01-01T00:00:00\n"
                                     "value,10,1,0,500.5\n"
                                     "value,10,2,7,499\n"
                                     "subgroup,11,d,2,1,1,2024-01-01T01:00:00\n"
                                     "value,11,1,7,3\n";

// Each kind of record goes into the table of its name.
constexpr const char *record_kinds[] = {"characteristic", "definition", "counted_key", "subgroup",
                                        "value"};

struct Files {
    fs::path folder;
    std::string base;
    std::string store;
    std::string csv;
};

void write_file(const std::string &path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string file_bytes(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool import_file(const std::string &store, const std::string &csv)
{
    const char *paths[] = {csv.c_str()};
    return ImportProcessData(store.c_str(), paths, 1, nullptr, nullptr) == 1;
}

// The folder of the files, made at the first input under the system's
// temporary folder. It stays when the fuzzer ends, since libFuzzer leaves
// without running exit handlers; scripts/run-fuzzers removes it.
const Files &files()
{
    static const Files made = [] {
        Files f;
        f.folder =
            fs::temp_directory_path() / ("store_import_fuzzer-" + std::to_string(::getpid()));
        fs::remove_all(f.folder);
        fs::create_directories(f.folder);
        f.base = (f.folder / "base.db").string();
        f.store = (f.folder / "store.db").string();
        f.csv = (f.folder / "input.csv").string();
        write_file(f.csv, base_records);
        require(import_file(f.base, f.csv), "the base store is made");
        return f;
    }();
    return made;
}

// Records of each kind in `bytes`, read line by line as the import reads
// them; only called for a file that imported, so every record splits.
std::map<std::string, int64_t> records_by_kind(const std::string &bytes)
{
    std::map<std::string, int64_t> counts;
    std::istringstream in(bytes);
    std::string line;
    for (bool first = true; std::getline(in, line); first = false) {
        if (first && line.starts_with(zep_csv::byte_order_mark)) {
            line.erase(0, zep_csv::byte_order_mark.size());
        }
        if (line.ends_with('\r')) {
            line.pop_back();
        }
        const std::string_view text = zep_csv::trimmed(line);
        if (text.empty() || text.front() == '#') {
            continue;
        }
        ++counts[zep_csv::split_record(line).at(0)];
    }
    return counts;
}

class Store {
public:
    explicit Store(const Files &f) : db_(f.store, zep_store::sqlite_inspection::Access::read_only)
    {
        require(db_.ok(), "the store opens after the import");
        const std::string attach = "ATTACH '" + f.base + "' AS base";
        require(db_.execute(attach), "the base store attaches");
    }

    int64_t count(const std::string &sql)
    {
        const std::optional<int64_t> result = db_.integer(sql);
        require(result.has_value(), "a check of the store gives a count");
        return *result;
    }

    // Rows of `table` (its columns `columns`) in `from` that `to` lacks.
    int64_t missing(const std::string &table, const std::string &columns, const char *from,
                    const char *to)
    {
        return count("SELECT count(*) FROM (SELECT " + columns + " FROM " + from + "." + table +
                     " EXCEPT SELECT " + columns + " FROM " + to + "." + table + ")");
    }

    int64_t added(const std::string &table)
    {
        return count("SELECT (SELECT count(*) FROM main." + table +
                     ") - (SELECT count(*) FROM base." + table + ")");
    }

private:
    zep_store::sqlite_inspection::Connection db_;
};

constexpr const char *subgroup_columns_but_value_count =
    "subgroup_id, characteristic_id, definition_key, interval_key, stored_count, recorded_at";

void check_derived_columns(Store &store)
{
    require(store.count("SELECT count(*) FROM subgroup s WHERE value_count != "
                        "(SELECT count(*) FROM value v WHERE v.subgroup_id = s.subgroup_id)") == 0,
            "each subgroup's value count is the number of its values");
    require(store.count("SELECT count(*) FROM (SELECT characteristic_id, value_key FROM "
                        "stored_value_key EXCEPT SELECT s.characteristic_id, v.value_key FROM "
                        "value v JOIN subgroup s USING (subgroup_id))") == 0,
            "the store lists no value key that no value has");
    require(store.count("SELECT count(*) FROM (SELECT s.characteristic_id, v.value_key FROM "
                        "value v JOIN subgroup s USING (subgroup_id) EXCEPT SELECT "
                        "characteristic_id, value_key FROM stored_value_key)") == 0,
            "the store lists every value key of its values");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const Files &f = files();
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    for (const char *side_file : {"-wal", "-shm"}) {
        fs::remove(f.store + side_file);
    }
    fs::copy_file(f.base, f.store, fs::copy_options::overwrite_existing);
    write_file(f.csv, bytes);

    const bool imported = import_file(f.store, f.csv);
    const std::string message = GetStoreError();
    // What a failed import wrote went to the log, never into the store.
    require(imported || file_bytes(f.store) == file_bytes(f.base),
            "a failed import leaves the store's file as it was");
    Store store(f);
    check_derived_columns(store);
    require(store.missing("subgroup", subgroup_columns_but_value_count, "base", "main") == 0,
            "the import keeps every subgroup");
    for (const char *table :
         {"characteristic", "definition", "counted_key", "value", "stored_value_key"}) {
        require(store.missing(table, "*", "base", "main") == 0, "the import keeps every row");
    }
    if (!imported) {
        require(!message.empty(), "a failed import says why");
        // The file's name, a line number, a reason and a short excerpt of a
        // field, escaped: far less than a field may hold.
        require(message.size() <= f.csv.size() + 600 && zep_text::printable(message) == message,
                "a failed import's message is short and printable");
        for (const char *table : {"characteristic", "definition", "counted_key", "subgroup",
                                  "value", "stored_value_key"}) {
            require(store.missing(table, "*", "main", "base") == 0,
                    "a failed import adds and changes no row");
        }
        return 0;
    }
    require(message.empty(), "an import that succeeds leaves no message");
    std::map<std::string, int64_t> records = records_by_kind(bytes);
    for (const char *kind : record_kinds) {
        require(store.added(kind) == records[kind],
                "an import adds one row for each record of the file");
    }
    return 0;
}
