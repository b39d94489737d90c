/* ImportProcessData: CSV files in the long format of the store, one line
 * per record, the first field naming the kind of record:
 *
 *   characteristic,<id>,<name>,<unit>,<upper_bound>,<lower_bound>,<upper_limit>,<lower_limit>,<target>
 *   definition,<definition_key>,<counting_mode>,<name>
 *   counted_key,<characteristic>,<value_key>
 *   subgroup,<subgroup_id>,<characteristic>,<definition_key>,<interval_key>,<stored_count>,<recorded_at>
 *   value,<subgroup_id>,<position>,<value_key>,<value>
 *
 * <characteristic> is a name or an id; bounds, limits and target may be
 * empty (not set). Blank lines and lines that start with '#' are skipped.
 * A record may refer only to records of earlier lines or of the store. */
#include "characteristics.h"
#include "csv_fields.h"
#include "csv_record.h"
#include "process_store.h"
#include "safe_text.h"
#include "store_file.h"
#include "store_message.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zep_store
{

namespace
{

using Fields = std::vector<std::string>;

// The prepared insertions of one import.
struct ImportSession {
    explicit ImportSession(sqlite3 *store) : db(store) {}

    // Has to stay the first member: members are initialised in the order of their declaration, and
    // each statement below is prepared on this connection.
    sqlite3 *db;
    Statement characteristic{db, R"sql(
        INSERT INTO characteristic (characteristic_id, name, unit, upper_bound, lower_bound,
                                    upper_limit, lower_limit, target)
        VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8))sql"};
    Statement definition{db, R"sql(
        INSERT INTO definition (definition_key, counting_mode, name) VALUES (?1, ?2, ?3))sql"};
    Statement counted_key{db, R"sql(
        INSERT INTO counted_key (characteristic_id, value_key) VALUES (?1, ?2))sql"};
    Statement subgroup{db, R"sql(
        INSERT INTO subgroup (subgroup_id, characteristic_id, definition_key, interval_key,
                              stored_count, recorded_at)
        VALUES (?1, ?2, ?3, ?4, ?5, ?6))sql"};
    Statement value{db, R"sql(
        INSERT INTO value (subgroup_id, position, value_key, value) VALUES (?1, ?2, ?3, ?4))sql"};
};

// Runs an insertion; a key that is already there or a reference to nothing
// becomes a LineFailure in the words of the record kind.
void insert(Statement &insertion, const std::string &duplicate, const std::string &unknown)
{
    try {
        insertion.run();
    } catch (const StoreFailure &failure) {
        // These are SQLite's extended result codes. The plain SQLITE_CONSTRAINT would not tell a
        // key that is already stored from a reference that leads nowhere, and the two need
        // different messages.
        switch (failure.code()) {
        case SQLITE_CONSTRAINT_PRIMARYKEY:
        case SQLITE_CONSTRAINT_UNIQUE:
            throw LineFailure("duplicate key: " + duplicate + " is already stored");
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            throw LineFailure(unknown);
        default:
            throw LineFailure(std::string("rejected by the store: ") + failure.what());
        }
    }
}

int32_t characteristic_of(ImportSession &session, const std::string &name_or_id)
{
    // Searches on the same connection that the insertions run on, so a characteristic added by an
    // earlier line is found although the transaction is not committed yet. An id of 0 means that
    // nothing matched.
    int32_t id = find_characteristic(session.db, name_or_id);
    if (id == 0) {
        throw LineFailure("unknown characteristic '" + zep_text::excerpt(name_or_id) + "'");
    }
    return id;
}

void import_characteristic(ImportSession &session, const Fields &f)
{
    // The column list of the insertion follows the field order of the line, so field n goes to
    // parameter ?n. Bounds come before limits here, the reverse of the order in which
    // read_characteristic_records selects them. An empty bound, limit or target is bound as an
    // empty optional, not as 0.
    session.characteristic.bind(1, int64_t{parse_int32(f[1], "id")})
        .bind(2, f[2])
        .bind(3, f[3])
        .bind(4, parse_optional_real(f[4], "upper_bound"))
        .bind(5, parse_optional_real(f[5], "lower_bound"))
        .bind(6, parse_optional_real(f[6], "upper_limit"))
        .bind(7, parse_optional_real(f[7], "lower_limit"))
        .bind(8, parse_optional_real(f[8], "target"));
    insert(session.characteristic,
           "characteristic id " + zep_text::excerpt(f[1]) + " or name '" +
               zep_text::excerpt(f[2]) + "'",
           "");
}

void import_definition(ImportSession &session, const Fields &f)
{
    session.definition.bind(1, int64_t{parse_int32(f[1], "definition_key")})
        .bind(2, int64_t{parse_int32(f[2], "counting_mode")})
        .bind(3, f[3]);
    insert(session.definition, "definition key " + f[1], "");
}

void import_counted_key(ImportSession &session, const Fields &f)
{
    session.counted_key.bind(1, int64_t{characteristic_of(session, f[1])})
        .bind(2, int64_t{parse_int32(f[2], "value_key")});
    insert(session.counted_key,
           "counted key " + zep_text::excerpt(f[2]) + " of '" + zep_text::excerpt(f[1]) + "'",
           "");
}

void import_subgroup(ImportSession &session, const Fields &f)
{
    // The characteristic may be given by name, so it is resolved to an id before the insertion and
    // fails there when unknown. The definition key is bound unchecked and left to the foreign key,
    // which is why the text for an unknown reference names the definition.
    session.subgroup.bind(1, int64_t{parse_int32(f[1], "subgroup_id")})
        .bind(2, int64_t{characteristic_of(session, f[2])})
        .bind(3, int64_t{parse_int32(f[3], "definition_key")})
        .bind(4, int64_t{parse_int32(f[4], "interval_key")})
        .bind(5, int64_t{parse_int32(f[5], "stored_count")})
        .bind(6, f[6]);
    insert(session.subgroup, "subgroup " + f[1], "unknown definition key " + f[3]);
}

void import_value(ImportSession &session, const Fields &f)
{
    // The subgroup is not looked up first; a missing one shows as a foreign key failure of the
    // insertion. Unlike a limit, the value itself may not be empty, since parse_real refuses empty
    // text.
    session.value.bind(1, int64_t{parse_int32(f[1], "subgroup_id")})
        .bind(2, int64_t{parse_int32(f[2], "position")})
        .bind(3, int64_t{parse_int32(f[3], "value_key")})
        .bind(4, parse_real(f[4], "value"));
    insert(session.value, "position " + f[2] + " of subgroup " + f[1], "unknown subgroup " + f[1]);
}

// Ties the first field of a line to the function that stores it. The import functions index their
// fields without checking, so the count has to cover the highest index they use: import_value
// reads up to f[4] and its count is 5.
struct RecordKind {
    const char *name;
    size_t field_count; // the kind's name included
    void (*import)(ImportSession &, const Fields &);
};

constexpr RecordKind record_kinds[] = {
    {"characteristic", 9, import_characteristic},
    {"definition", 4, import_definition},
    {"counted_key", 3, import_counted_key},
    {"subgroup", 7, import_subgroup},
    {"value", 5, import_value},
};

Fields split_line(std::string_view line)
{
    // The splitter has an exception type of its own, while import_file adds path and line number
    // just to a LineFailure. Without this translation a malformed line would be reported without
    // its place.
    try {
        return zep_csv::split_record(line);
    } catch (const zep_csv::RecordError &error) {
        throw LineFailure("field " + std::to_string(error.field()) + ": " + error.what());
    }
}

void import_line(ImportSession &session, std::string_view line)
{
    Fields fields = split_line(line);
    // A name holding a NUL byte would read, cut at it, as another name.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].find('\0') != std::string::npos) {
            throw LineFailure("field " + std::to_string(i + 1) + " holds a NUL byte");
        }
    }
    // The kind has to match exactly, including case. The field count is compared before the import
    // function runs, because that function relies on it for its indices.
    for (const RecordKind &kind : record_kinds) {
        if (fields[0] != kind.name) {
            continue;
        }
        if (fields.size() != kind.field_count) {
            throw LineFailure(std::string(kind.name) + " needs " +
                              std::to_string(kind.field_count) + " fields, the line has " +
                              std::to_string(fields.size()));
        }
        try {
            kind.import(session, fields);
        } catch (const LineFailure &failure) {
            throw LineFailure(std::string(kind.name) + ": " + failure.what());
        }
        return;
    }
    throw LineFailure("unknown record kind '" + zep_text::excerpt(fields[0]) + "'");
}

bool is_skipped(std::string_view line)
{
    // The test is made on the trimmed text, so an indented '#' also starts a comment line.
    std::string_view text = zep_csv::trimmed(line);
    return text.empty() || text.front() == '#';
}

// Reports progress at the start, after every 64 KiB and at the end.
class ProgressReport
{
public:
    ProgressReport(ZEP_IMPORT_PROGRESS progress, void *context, int64_t total)
        : progress_(progress), context_(context), total_(total)
    {
        report();
    }
    void advance(int64_t bytes)
    {
        // The distance is measured from the last report, not from multiples of 65536, so one line
        // of 200000 bytes causes a single report rather than three.
        done_ += bytes;
        if (done_ - reported_ >= 65536) {
            report();
        }
    }
    void finish()
    {
        // Sets the count to the total instead of trusting the sum: import_file adds one byte per
        // line for the newline, which is one too many when the last line of a file has none.
        done_ = total_;
        report();
    }

private:
    void report()
    {
        reported_ = done_;
        if (progress_ != nullptr) {
            progress_(context_, done_, total_);
        }
    }

    ZEP_IMPORT_PROGRESS progress_;
    void *context_;
    int64_t total_;
    int64_t done_ = 0;
    int64_t reported_ = 0;
};

void import_file(ImportSession &session, const std::string &path, ProgressReport &report)
{
    // Binary mode keeps the bytes as they are in the file, so the lengths added to the progress
    // agree with the file sizes that total_size sums. It also leaves the '\r' of a CRLF line in
    // place, to be removed below.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw StoreFailure("cannot read CSV file '" + path + "'");
    }
    std::string line;
    for (int64_t number = 1; std::getline(file, line); ++number) {
        // Counted before the byte order mark and the '\r' are cut off, and also for skipped lines,
        // because those bytes are part of the file's size.
        report.advance(static_cast<int64_t>(line.size()) + 1);
        if (number == 1 && line.starts_with(zep_csv::byte_order_mark)) {
            line.erase(0, zep_csv::byte_order_mark.size());
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (is_skipped(line)) {
            continue;
        }
        try {
            import_line(session, line);
        } catch (const LineFailure &failure) {
            // The first bad line ends the whole import: this exception leaves import_into before
            // its commit, so lines already inserted from this and earlier files are not committed
            // either.
            throw StoreFailure(path + ":" + std::to_string(number) + ": " + failure.what());
        }
    }
    // getline stops in the same way at the end of the file and at a read error. Without this test,
    // a file that broke off midway would be committed as if complete.
    if (file.bad()) {
        throw StoreFailure("cannot read CSV file '" + path + "'");
    }
}

int64_t total_size(const std::vector<std::string> &paths)
{
    // Runs before a store is opened or built, so a CSV file whose size cannot be read fails the
    // import at once.
    int64_t total = 0;
    for (const std::string &path : paths) {
        std::error_code error;
        std::uintmax_t size = std::filesystem::file_size(path, error);
        if (error) {
            throw StoreFailure("cannot read CSV file '" + path + "': " + error.message());
        }
        total += static_cast<int64_t>(size);
    }
    return total;
}

// Imports the files into the store file `file` in one transaction; messages
// name the store `store_path`.
void import_into(const std::string &file, const std::string &store_path,
                 const std::vector<std::string> &csv_paths, ProgressReport &report)
{
    {
        // The enclosing block closes the database before the caller publishes the file. Inside it,
        // the session is declared after the transaction, so its statements are destroyed before
        // the transaction and the connection they depend on.
        Database db = open_store_for_import(file, store_path);
        try {
            // BEGIN IMMEDIATE takes SQLite's write lock at once, rather than at the first
            // insertion. The files share one session and one transaction, so a later file may
            // refer to records of an earlier one.
            Transaction import(db.get(), "BEGIN IMMEDIATE");
            prepare_store_for_import(db.get(), store_path);
            ImportSession session(db.get());
            for (const std::string &path : csv_paths) {
                import_file(session, path, report);
            }
            import.commit();
        } catch (const StoreFailure &failure) {
            // The file being written may be the temporary one of a new store, so the failure is
            // given the path that the caller knows.
            throw named_store_failure(failure, store_path);
        }
    }
    report.finish();
}

// A missing store is built under a name of its own and then published; when
// another import publishes one first, the files go into that one instead.
void import_files(const std::string &store_path, const std::vector<std::string> &csv_paths,
                  ZEP_IMPORT_PROGRESS progress, void *context)
{
    const int64_t total = total_size(csv_paths);
    // When publish reports that another import was first, the test is made again: the store
    // normally exists by then and the loop ends. Each attempt reads the CSV files anew and has its
    // own ProgressReport, so a host can see progress return to 0.
    while (store_missing(store_path)) {
        NewStoreFile built(store_path);
        ProgressReport report(progress, context, total);
        import_into(built.file(), store_path, csv_paths, report);
        if (built.publish()) {
            return;
        }
    }
    ProgressReport report(progress, context, total);
    import_into(store_path, store_path, csv_paths, report);
}

} // namespace

} // namespace zep_store

using namespace zep_store;

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ImportProcessData(const char *store_path,
                                                        const char *const *csv_paths,
                                                        int32_t csv_count,
                                                        ZEP_IMPORT_PROGRESS progress, void *context)
{
    return at_boundary<int32_t>(0, [&] {
        if (store_path == nullptr || csv_count < 0 || (csv_paths == nullptr && csv_count > 0)) {
            throw StoreFailure("no store path, or no list of CSV files, given");
        }
        std::vector<std::string> paths;
        // The paths are copied and checked before the import starts, so a null entry in the middle
        // of the list leaves the store untouched. Messages count from 1, so index 0 is "CSV file
        // 1". A null list is accepted when the count is 0.
        for (int32_t index = 0; index < csv_count; ++index) {
            if (csv_paths[index] == nullptr) {
                throw StoreFailure("CSV file " + std::to_string(index + 1) + " has no path");
            }
            paths.emplace_back(csv_paths[index]);
        }
        import_files(store_path, paths, progress, context);
        return 1;
    });
}
