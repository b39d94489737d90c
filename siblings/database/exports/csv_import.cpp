/* ImportProcessData: CSV files in the long format of the store, one line
 * per record, the first field naming the kind of record:
 *
 *   characteristic,<id>,<name>,<unit>,<upper_bound>,<lower_bound>,<upper_limit>,<lower_limit>,<target>
 *   definition,<definition_key>,<counting_mode>,<name>
 *   counted_key,<characteristic>,<value_key>
 *   subgroup,<subgroup_id>,<characteristic>,<definition_key>,<interval_key>,<stored_count>,<recorded_at>
 *   value,<subgroup_id>,<position>,<value_key>,<value>
 *   inspection_size,<subgroup_id>,<inspection_size>
 *
 * <characteristic> is a name or an id; bounds, limits and target may be
 * empty (not set). Blank lines and lines that start with '#' are skipped.
 * A record may refer only to records of earlier lines or of the store. */
#include "csv_import.h"

#include "characteristic_lookup.h"
#include "csv_fields.h"
#include "csv_record.h"
#include "process_store.h"
#include "safe_text.h"
#include "store_error.h"
#include "store_locator.h"
#include "store_message.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zep_store {

namespace {

using Fields = std::vector<std::string_view>;

// Where a line of the import stands, for its messages.
struct LineRef {
    const std::string *path = nullptr;
    int64_t number = 0;
};

[[noreturn]] void fail_at(const LineRef &line, const std::string &message)
{
    throw StoreError(*line.path + ":" + std::to_string(line.number) + ": " + message);
}

// Runs an insertion; a key that is already there, a reference to nothing or
// another refused value becomes a LineFailure in the words of the record
// kind. The words are made only then: `duplicate` names the key, `unknown`
// says what is missing.
template <typename Insertion, typename Duplicate, typename Unknown>
void insert(Insertion &&insertion, Duplicate &&duplicate, Unknown &&unknown)
{
    try {
        insertion();
    } catch (const StoreError &failure) {
        switch (failure.kind()) {
        case StoreErrorKind::duplicate_key:
            throw LineFailure("duplicate key: " + duplicate() + " is already stored");
        case StoreErrorKind::missing_reference:
            throw LineFailure(unknown());
        case StoreErrorKind::rejected_row:
            throw LineFailure(std::string("rejected by the store: ") + failure.what());
        default:
            // A store that cannot be written (a full disk) is no fault of the line.
            throw;
        }
    }
}

// What a message quotes of a field: a short prefix, escaped for a terminal.
std::string text(std::string_view field) { return zep_text::excerpt(field); }

struct PendingValue {
    LineRef line;
    int32_t position;
    int32_t value_key;
    double value;
};

// A subgroup line whose row waits until its values have been read, so that
// the row is written once, with its number of values. Its values wait with
// it, since a value may only be stored after its subgroup.
struct PendingSubgroup {
    bool waiting = false;
    LineRef line;
    int32_t subgroup_id = 0;
    int32_t characteristic_id = 0;
    int32_t definition_key = 0;
    int32_t interval_key = 0;
    int32_t stored_count = 0;
    std::string recorded_at;
    std::vector<PendingValue> values;
};

// Values added to a subgroup that is already stored, one run of lines at a
// time; its value_count grows by the run at the run's end.
struct ValueRun {
    int32_t subgroup_id = 0;
    int32_t characteristic_id = 0;
    int64_t count = 0;
};

// The value keys of each characteristic that this import has seen, so that
// stored_value_key is written once for each, not once for every value.
class SeenValueKeys {
public:
    // True the first time the pair is seen.
    bool first_time(int32_t characteristic_id, int32_t value_key)
    {
        const uint64_t pair = static_cast<uint64_t>(static_cast<uint32_t>(characteristic_id))
                                  << 32 |
                              static_cast<uint32_t>(value_key);
        if (any_ && pair == last_) {
            return false;
        }
        any_ = true;
        last_ = pair;
        return seen_.insert(pair).second;
    }

private:
    std::unordered_set<uint64_t> seen_;
    uint64_t last_ = 0;
    bool any_ = false;
};

// The prepared statements of one import, its look-ups, and the subgroup and
// run that wait to be written.
class ImportSession {
public:
    explicit ImportSession(StoreWriter &store) : store_(store) {}

    void import_line(const LineRef &line, std::string_view record);
    // Writes what waits; called at the end of every file and before a
    // failure is reported, so that the first malformed line is the one named.
    void flush();
    // What was written since the last call; call after flush().
    RecordFileTally take_tally() { return std::exchange(tally_, {}); }

private:
    struct RecordKind {
        const char *name;
        size_t field_count; // the kind's name included
        void (ImportSession::*import)(const LineRef &, const Fields &);
    };
    static const RecordKind record_kinds[6];

    void import_characteristic(const LineRef &line, const Fields &f);
    void import_definition(const LineRef &line, const Fields &f);
    void import_counted_key(const LineRef &line, const Fields &f);
    void import_subgroup(const LineRef &line, const Fields &f);
    void import_value(const LineRef &line, const Fields &f);
    void import_inspection_size(const LineRef &line, const Fields &f);
    int32_t characteristic_of(std::string_view name_or_id);
    void insert_value(int32_t subgroup_id, int32_t position, int32_t value_key, double value);
    void note_value_key(int32_t characteristic_id, int32_t value_key);
    void flush_subgroup();
    void flush_run();
    ImportedPart &part_of(int32_t characteristic_id);

    StoreWriter &store_;
    // Names and ids of characteristics found, by the text that named them.
    std::map<std::string, int32_t, std::less<>> known_characteristics_;
    zep_csv::RecordSplitter splitter_;
    PendingSubgroup pending_;
    ValueRun run_;
    SeenValueKeys seen_value_keys_;
    RecordFileTally tally_;
};

const ImportSession::RecordKind ImportSession::record_kinds[6] = {
    {"characteristic", 9, &ImportSession::import_characteristic},
    {"definition", 4, &ImportSession::import_definition},
    {"counted_key", 3, &ImportSession::import_counted_key},
    {"subgroup", 7, &ImportSession::import_subgroup},
    {"value", 5, &ImportSession::import_value},
    {"inspection_size", 3, &ImportSession::import_inspection_size},
};

int32_t ImportSession::characteristic_of(std::string_view name_or_id)
{
    auto known = known_characteristics_.find(name_or_id);
    if (known != known_characteristics_.end()) {
        return known->second;
    }
    int32_t id = find_characteristic(store_, name_or_id);
    if (id == 0) {
        throw LineFailure("unknown characteristic '" + text(name_or_id) + "'");
    }
    known_characteristics_.emplace(name_or_id, id);
    return id;
}

void ImportSession::import_characteristic(const LineRef &, const Fields &f)
{
    NewCharacteristic row;
    row.id = parse_int32(f[1], "id");
    row.name = f[2];
    row.unit = f[3];
    row.upper_bound = parse_optional_real(f[4], "upper_bound");
    row.lower_bound = parse_optional_real(f[5], "lower_bound");
    row.upper_limit = parse_optional_real(f[6], "upper_limit");
    row.lower_limit = parse_optional_real(f[7], "lower_limit");
    row.target = parse_optional_real(f[8], "target");
    insert([&] { store_.add_characteristic(row); },
           [&] { return "characteristic id " + text(f[1]) + " or name '" + text(f[2]) + "'"; },
           [] { return std::string(); });
}

void ImportSession::import_definition(const LineRef &, const Fields &f)
{
    const int32_t key = parse_int32(f[1], "definition_key");
    const int32_t counting_mode = parse_int32(f[2], "counting_mode");
    insert([&] { store_.add_definition(key, counting_mode, f[3]); },
           [&] { return "definition key " + text(f[1]); }, [] { return std::string(); });
}

void ImportSession::import_counted_key(const LineRef &, const Fields &f)
{
    const int32_t characteristic_id = characteristic_of(f[1]);
    const int32_t value_key = parse_int32(f[2], "value_key");
    insert([&] { store_.add_counted_key(characteristic_id, value_key); },
           [&] { return "counted key " + text(f[2]) + " of '" + text(f[1]) + "'"; },
           [] { return std::string(); });
}

void ImportSession::import_subgroup(const LineRef &line, const Fields &f)
{
    PendingSubgroup &p = pending_;
    p.subgroup_id = parse_int32(f[1], "subgroup_id");
    p.characteristic_id = characteristic_of(f[2]);
    p.definition_key = parse_int32(f[3], "definition_key");
    p.interval_key = parse_int32(f[4], "interval_key");
    p.stored_count = parse_int32(f[5], "stored_count");
    p.recorded_at = parse_time_stamp(f[6], "recorded_at");
    p.line = line;
    p.values.clear();
    p.waiting = true;
}

void ImportSession::insert_value(int32_t subgroup_id, int32_t position, int32_t value_key,
                                 double value)
{
    insert(
        [&] {
            store_.add_value({subgroup_id, position, value_key, value});
        },
        [&] {
            return "position " + std::to_string(position) + " of subgroup " +
                   std::to_string(subgroup_id);
        },
        [&] { return "unknown subgroup " + std::to_string(subgroup_id); });
}

void ImportSession::import_value(const LineRef &line, const Fields &f)
{
    int32_t subgroup_id = parse_int32(f[1], "subgroup_id");
    int32_t position = parse_int32(f[2], "position");
    int32_t value_key = parse_int32(f[3], "value_key");
    double value = parse_real(f[4], "value");
    if (pending_.waiting && subgroup_id == pending_.subgroup_id) {
        pending_.values.push_back({line, position, value_key, value});
        return;
    }
    flush_subgroup();
    insert_value(subgroup_id, position, value_key, value);
    if (subgroup_id != run_.subgroup_id) {
        flush_run();
        run_.subgroup_id = subgroup_id;
        run_.characteristic_id = store_.characteristic_of_subgroup(subgroup_id);
    }
    ++run_.count;
    note_value_key(run_.characteristic_id, value_key);
}

void ImportSession::import_inspection_size(const LineRef &, const Fields &f)
{
    const int32_t subgroup_id = parse_int32(f[1], "subgroup_id");
    const double size = parse_real(f[2], "inspection_size");
    if (!(size > 0.0)) {
        throw LineFailure("field inspection_size is not a positive number: '" + text(f[2]) + "'");
    }
    insert(
        [&] {
            store_.add_inspection_size({subgroup_id, size});
        },
        [&] { return "the inspection size of subgroup " + std::to_string(subgroup_id); },
        [&] { return "unknown subgroup " + std::to_string(subgroup_id); });
}

void ImportSession::note_value_key(int32_t characteristic_id, int32_t value_key)
{
    if (seen_value_keys_.first_time(characteristic_id, value_key)) {
        store_.note_value_key(characteristic_id, value_key);
    }
}

ImportedPart &ImportSession::part_of(int32_t characteristic_id)
{
    for (ImportedPart &part : tally_.parts) {
        if (part.characteristic_id == characteristic_id) {
            return part;
        }
    }
    return tally_.parts.emplace_back(ImportedPart{characteristic_id, 0, 0, 0, 0});
}

void ImportSession::flush_subgroup()
{
    if (!pending_.waiting) {
        return;
    }
    pending_.waiting = false;
    const PendingSubgroup &p = pending_;
    try {
        const SubgroupRow row{p.subgroup_id,
                              p.characteristic_id,
                              p.definition_key,
                              p.interval_key,
                              p.stored_count,
                              p.recorded_at,
                              static_cast<int64_t>(p.values.size())};
        insert([&] { store_.add_subgroup(row); },
               [&] { return "subgroup " + std::to_string(p.subgroup_id); },
               [&] { return "unknown definition key " + std::to_string(p.definition_key); });
    } catch (const LineFailure &failure) {
        fail_at(p.line, std::string("subgroup: ") + failure.what());
    }
    ImportedPart &part = part_of(p.characteristic_id);
    part.first_subgroup_id = part.subgroups == 0
                                 ? p.subgroup_id
                                 : std::min<int64_t>(part.first_subgroup_id, p.subgroup_id);
    part.last_subgroup_id = std::max<int64_t>(part.last_subgroup_id, p.subgroup_id);
    ++part.subgroups;
    part.values += static_cast<int64_t>(p.values.size());
    if (tally_.first_time.empty() || p.recorded_at < tally_.first_time) {
        tally_.first_time = p.recorded_at;
    }
    tally_.last_time = std::max(tally_.last_time, p.recorded_at);
    for (const PendingValue &v : p.values) {
        try {
            insert_value(p.subgroup_id, v.position, v.value_key, v.value);
            note_value_key(p.characteristic_id, v.value_key);
        } catch (const LineFailure &failure) {
            fail_at(v.line, std::string("value: ") + failure.what());
        }
    }
}

void ImportSession::flush_run()
{
    if (run_.count > 0) {
        store_.add_to_value_count(run_.subgroup_id, run_.count);
        part_of(run_.characteristic_id).values += run_.count;
    }
    run_ = {};
}

void ImportSession::flush()
{
    flush_subgroup();
    flush_run();
}

void ImportSession::import_line(const LineRef &line, std::string_view record)
{
    // A name holding a NUL byte would read, cut at it, as another name.
    if (record.find('\0') != std::string_view::npos) {
        throw LineFailure("the line holds a NUL byte, which no field may hold");
    }
    const Fields *split = nullptr;
    try {
        split = &splitter_.split(record);
    } catch (const zep_csv::RecordError &error) {
        throw LineFailure("field " + std::to_string(error.field()) + ": " + error.what());
    }
    const Fields &fields = *split;
    ++tally_.records;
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
            // A line of another kind than value may be what a waiting
            // subgroup refers to, which must come first: it is written
            // after what waits.
            if (kind.import != &ImportSession::import_value) {
                flush();
            }
            (this->*kind.import)(line, fields);
        } catch (const LineFailure &failure) {
            throw LineFailure(std::string(kind.name) + ": " + failure.what());
        }
        return;
    }
    throw LineFailure("unknown record kind '" + text(fields[0]) + "'");
}

bool is_skipped(std::string_view line)
{
    std::string_view text = zep_csv::trimmed(line);
    return text.empty() || text.front() == '#';
}

// Reports progress at the start, after every 64 KiB and at the end.
class ProgressReport {
public:
    ProgressReport(ZEP_IMPORT_PROGRESS progress, void *context, int64_t total)
        : progress_(progress), context_(context), total_(total)
    {
        report();
    }
    void advance(int64_t bytes)
    {
        done_ += bytes;
        if (done_ - reported_ >= 65536) {
            report();
        }
    }
    void finish()
    {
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
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw StoreError("cannot read CSV file '" + path + "'");
    }
    std::string line;
    for (int64_t number = 1; std::getline(file, line); ++number) {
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
        const LineRef at{&path, number};
        try {
            session.import_line(at, line);
        } catch (const LineFailure &failure) {
            // A waiting line before this one may be malformed too.
            session.flush();
            fail_at(at, failure.what());
        }
    }
    if (file.bad()) {
        throw StoreError("cannot read CSV file '" + path + "'");
    }
    session.flush();
}

int64_t total_size(const std::vector<std::string> &paths)
{
    int64_t total = 0;
    for (const std::string &path : paths) {
        std::error_code error;
        std::uintmax_t size = std::filesystem::file_size(path, error);
        if (error) {
            throw StoreError("cannot read CSV file '" + path + "': " + error.message());
        }
        total += static_cast<int64_t>(size);
    }
    return total;
}

} // namespace

void import_record_files(const std::string &store_path, const std::vector<std::string> &paths,
                         ZEP_IMPORT_PROGRESS progress, void *context, const RecordFileHooks &hooks)
{
    const int64_t total = total_size(paths);
    std::optional<ProgressReport> report;
    write_in_one_transaction(store_path, [&](StoreWriter &store) {
        report.emplace(progress, context, total);
        ImportSession session(store);
        for (size_t index = 0; index < paths.size(); ++index) {
            if (hooks.before) {
                hooks.before(store, index);
            }
            import_file(session, paths[index], *report);
            const RecordFileTally tally = session.take_tally();
            if (hooks.after) {
                hooks.after(store, index, tally);
            }
        }
    });
    report->finish();
}

} // namespace zep_store

using namespace zep_store;

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ImportProcessData(const char *store_path,
                                                        const char *const *csv_paths,
                                                        int32_t csv_count,
                                                        ZEP_IMPORT_PROGRESS progress, void *context)
{
    return at_boundary<int32_t>(0, [&] {
        if (store_path == nullptr || csv_count < 0 || (csv_paths == nullptr && csv_count > 0)) {
            throw StoreError("no store path, or no list of CSV files, given");
        }
        std::vector<std::string> paths;
        for (int32_t index = 0; index < csv_count; ++index) {
            if (csv_paths[index] == nullptr) {
                throw StoreError("CSV file " + std::to_string(index + 1) + " has no path");
            }
            paths.emplace_back(csv_paths[index]);
        }
        import_record_files(store_path, paths, progress, context, {});
        return 1;
    });
}
