/* The writing side of the PostgreSQL back end. An import is one transaction
 * on a connection of its own: its subgroup and value rows go to the server
 * with COPY ... FROM STDIN, a batch at a time, and what the server does not
 * commit leaves nothing behind, whether the import fails, is killed or loses
 * its server.
 *
 * Writers at once: an import locks each characteristic it writes with a
 * transaction-level advisory lock (pg_advisory_xact_lock, keyed by the
 * store's namespace and the characteristic id), so that imports into one
 * characteristic take turns and imports into different ones run side by
 * side; creating characteristics and definitions, and the schema, takes the
 * store's own lock (id 0) and looks again once it holds it. Subgroup ids of
 * the table import come from the sequence subgroup_id_sequence, a block of
 * consecutive ids at a time; ids that an import names move it past them.
 *
 * Rows in a COPY batch cannot fail one at a time, and a failing row must be
 * named where it was added. So a row goes into the batch only when nothing
 * the store's rules check can refuse it (its references and keys known, its
 * fields in range); any other row is inserted on its own, after the batch,
 * and fails at once in the words of the store. */
#include "pg_store.h"

#include "pg_connection.h"
#include "pg_history.h"
#include "pg_queries.h"
#include "pg_schema.h"
#include "store_locator_text.h"
#include "time_keys.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <unordered_set>

namespace zep_store {

namespace {

// A batch of COPY rows is sent when it holds this many bytes.
constexpr std::size_t batch_bytes = std::size_t{4} << 20;

bool is_int32(int64_t number)
{
    return number >= std::numeric_limits<int32_t>::min() &&
           number <= std::numeric_limits<int32_t>::max();
}

// A time stamp as the store keeps it, YYYY-MM-DDTHH:MM:SS, of a real date
// and time from the year 1 on.
bool is_stored_time_stamp(std::string_view text)
{
    if (text.size() != 19 || text[10] != 'T' || text.starts_with("0000")) {
        return false;
    }
    const std::optional<int64_t> seconds = zep_time::parse_time_stamp(text);
    return seconds && zep_time::format_time_stamp(*seconds) == text;
}

// Rows in COPY's text format: fields separated by tabs, one row a line.
class CopyRows {
public:
    CopyRows &field(int64_t number)
    {
        char text[24];
        auto [end, error] = std::to_chars(text, text + sizeof text, number);
        return raw(std::string_view(text, static_cast<std::size_t>(end - text)));
    }
    CopyRows &field(double number)
    {
        char text[32];
        auto [end, error] = std::to_chars(text, text + sizeof text, number);
        return raw(std::string_view(text, static_cast<std::size_t>(end - text)));
    }
    // Only texts without tabs, line ends and backslashes, which COPY would read
    // otherwise.
    CopyRows &field(std::string_view text) { return raw(text); }
    void end_row() { rows_.back() = '\n'; }

    bool empty() const { return rows_.empty(); }
    std::size_t size() const { return rows_.size(); }
    std::string_view text() const { return rows_; }
    void clear() { rows_.clear(); }

private:
    CopyRows &raw(std::string_view text)
    {
        rows_.append(text);
        rows_ += '\t';
        return *this;
    }
    std::string rows_;
};

// Ids as runs of consecutive ids, which the ids of an import mostly are.
class IdRuns {
public:
    bool contains(int64_t id) const
    {
        auto run = runs_.upper_bound(id);
        return run != runs_.begin() && std::prev(run)->second >= id;
    }
    void add(int64_t id)
    {
        auto next = runs_.upper_bound(id);
        if (next != runs_.begin() && std::prev(next)->second + 1 >= id) {
            auto run = std::prev(next);
            run->second = std::max(run->second, id);
            if (next != runs_.end() && next->first == run->second + 1) {
                run->second = next->second;
                runs_.erase(next);
            }
            return;
        }
        if (next != runs_.end() && next->first == id + 1) {
            const int64_t last = next->second;
            runs_.erase(next);
            runs_.emplace(id, last);
            return;
        }
        runs_.emplace(id, id);
    }

private:
    std::map<int64_t, int64_t> runs_; // first id -> last id
};

class ServerWriter final : public StoreWriter {
public:
    explicit ServerWriter(Connection &connection)
        : connection_(connection), store_key_(advisory_key(connection, 0))
    {
        const Result largest =
            connection.query("SELECT coalesce(max(subgroup_id), 0) FROM subgroup");
        stored_subgroups_below_ = largest.integer(0, 0) + 1;
    }

    std::optional<int32_t> characteristic_with_id(int64_t id) override
    {
        return known(zep_store::characteristic_with_id(connection_, id));
    }

    std::optional<int32_t> characteristic_named(std::string_view name) override
    {
        return known(zep_store::characteristic_named(connection_, name));
    }

    void add_characteristic(const NewCharacteristic &row) override
    {
        lock_store();
        connection_.query_or_undo(R"sql(
            INSERT INTO characteristic (characteristic_id, name, unit, upper_bound, lower_bound,
                                        upper_limit, lower_limit, target, key_unit, key_origin)
            VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10))sql",
                                  Parameters()
                                      .add(row.id)
                                      .add(row.name)
                                      .add(row.unit)
                                      .add(row.upper_bound)
                                      .add(row.lower_bound)
                                      .add(row.upper_limit)
                                      .add(row.lower_limit)
                                      .add(row.target)
                                      .add(row.key_unit)
                                      .add(row.key_origin));
        known_characteristics_.insert(row.id);
        // Its first setting holds from the start.
        lock_history();
        write_first_setting(connection_, static_cast<int32_t>(row.id));
    }

    void add_definition(int32_t key, int32_t counting_mode, std::string_view name) override
    {
        lock_store();
        connection_.query_or_undo(
            "INSERT INTO definition (definition_key, counting_mode, name) VALUES ($1, $2, $3)",
            Parameters().add(int64_t{key}).add(int64_t{counting_mode}).add(name));
        known_definitions_.insert(key);
    }

    void add_counted_key(int32_t characteristic_id, int32_t value_key) override
    {
        lock_characteristic(characteristic_id);
        connection_.query_or_undo(
            "INSERT INTO counted_key (characteristic_id, value_key) VALUES ($1, $2)",
            Parameters().add(int64_t{characteristic_id}).add(int64_t{value_key}));
    }

    void add_subgroup(const SubgroupRow &row) override
    {
        if (is_int32(row.characteristic_id)) {
            lock_characteristic(static_cast<int32_t>(row.characteristic_id));
        }
        if (!fits_a_batch(row)) {
            send_batches();
            insert_subgroup(row);
        } else {
            subgroup_rows_.field(row.id)
                .field(row.characteristic_id)
                .field(row.definition_key)
                .field(row.interval_key)
                .field(row.stored_count)
                .field(row.recorded_at)
                .field(row.value_count)
                .end_row();
            largest_batched_id_ = std::max(largest_batched_id_, row.id);
        }
        added_subgroups_.add(row.id);
        latest_subgroup_ = row.id;
        latest_positions_.clear();
        send_full_batches();
    }

    void add_value(const ValueRow &row) override
    {
        // A position that the subgroup's values have had is left to the
        // server to refuse, at its row.
        const bool new_position =
            row.subgroup_id == latest_subgroup_ && latest_positions_.insert(row.position).second;
        const bool fits = new_position && row.position >= 1 &&
                          row.position <= std::numeric_limits<int32_t>::max() &&
                          is_int32(row.value_key) && std::isfinite(row.value);
        if (!fits) {
            send_batches();
            connection_.query_or_undo("INSERT INTO value (subgroup_id, position, value_key, value) "
                                      "VALUES ($1, $2, $3, $4)",
                                      Parameters()
                                          .add(row.subgroup_id)
                                          .add(row.position)
                                          .add(row.value_key)
                                          .add(row.value));
            return;
        }
        value_rows_.field(row.subgroup_id)
            .field(row.position)
            .field(row.value_key)
            .field(row.value)
            .end_row();
        send_full_batches();
    }

    void add_to_value_count(int32_t subgroup_id, int64_t count) override
    {
        send_batches();
        connection_.query_or_undo(
            "UPDATE subgroup SET value_count = value_count + $2 WHERE subgroup_id = $1",
            Parameters().add(int64_t{subgroup_id}).add(count));
    }

    void add_inspection_size(const InspectionSizeRow &row) override
    {
        // Batched only for a subgroup of this import not sized before, with a
        // size the store keeps.
        const bool fits = added_subgroups_.contains(row.subgroup_id) &&
                          !sized_subgroups_.contains(row.subgroup_id) &&
                          std::isfinite(row.inspection_size) && row.inspection_size > 0.0;
        if (!fits) {
            send_batches();
            connection_.query_or_undo(
                "INSERT INTO inspection_size (subgroup_id, inspection_size) VALUES ($1, $2)",
                Parameters().add(row.subgroup_id).add(row.inspection_size));
            return;
        }
        inspection_size_rows_.field(row.subgroup_id).field(row.inspection_size).end_row();
        sized_subgroups_.add(row.subgroup_id);
        send_full_batches();
    }

    void note_value_key(int32_t characteristic_id, int32_t value_key) override
    {
        if (!noted_value_keys_.insert({characteristic_id, value_key}).second) {
            return;
        }
        connection_.query("INSERT INTO stored_value_key (characteristic_id, value_key) "
                          "VALUES ($1, $2) ON CONFLICT DO NOTHING",
                          Parameters().add(int64_t{characteristic_id}).add(int64_t{value_key}));
    }

    int32_t characteristic_of_subgroup(int32_t subgroup_id) override
    {
        send_batches();
        const Result found =
            connection_.query("SELECT characteristic_id FROM subgroup WHERE subgroup_id = $1",
                              Parameters().add(int64_t{subgroup_id}));
        return found.rows() == 0 ? 0 : int32_of(connection_, found, 0, 0, "characteristic id");
    }

    std::optional<StoredCharacteristic> characteristic_settings(std::string_view name) override
    {
        std::optional<int32_t> id = zep_store::characteristic_named(connection_, name);
        if (!id) {
            // Another import may be creating it: it is there once its lock is had.
            lock_store();
            id = zep_store::characteristic_named(connection_, name);
            if (!id) {
                return std::nullopt;
            }
        }
        known_characteristics_.insert(*id);
        lock_characteristic(*id);
        send_batches();
        const Result found = connection_.query(R"sql(
            SELECT characteristic_id, unit, upper_limit, lower_limit, target, key_unit, key_origin,
                   (SELECT coalesce(max(interval_key), 0) FROM subgroup s
                     WHERE s.characteristic_id = c.characteristic_id),
                   EXISTS (SELECT 1 FROM subgroup s WHERE s.characteristic_id = c.characteristic_id)
            FROM characteristic c WHERE characteristic_id = $1)sql",
                                               Parameters().add(int64_t{*id}));
        return StoredCharacteristic{int32_of(connection_, found, 0, 0, "characteristic id"),
                                    std::string(found.text(0, 1)),
                                    found.optional_real(0, 2),
                                    found.optional_real(0, 3),
                                    found.optional_real(0, 4),
                                    found.optional_text(0, 5),
                                    found.optional_text(0, 6),
                                    found.integer(0, 7),
                                    found.boolean(0, 8)};
    }

    void set_key_time(int32_t id, std::string_view unit, std::string_view origin) override
    {
        lock_characteristic(id);
        connection_.query_or_undo(
            "UPDATE characteristic SET key_unit = $2, key_origin = $3 WHERE characteristic_id = $1",
            Parameters().add(int64_t{id}).add(unit).add(origin));
    }

    std::optional<int64_t> definition_named(int32_t counting_mode, std::string_view name) override
    {
        const char *sql = "SELECT definition_key FROM definition WHERE counting_mode = $1 "
                          "AND name = $2 ORDER BY definition_key LIMIT 1";
        const Parameters parameters = Parameters().add(int64_t{counting_mode}).add(name);
        Result found = connection_.query(sql, parameters);
        if (found.rows() == 0) {
            lock_store();
            found = connection_.query(sql, parameters);
            if (found.rows() == 0) {
                return std::nullopt;
            }
        }
        known_definitions_.insert(found.integer(0, 0));
        return found.integer(0, 0);
    }

    int64_t new_subgroup_ids(int64_t count) override
    {
        // The sequence's lock, held for these three statements only, makes
        // the block consecutive.
        const Parameters key = Parameters().add(store_key_ ^ sequence_lock_bit);
        connection_.query("SELECT pg_advisory_lock($1)", key);
        const Result first = connection_.query("SELECT nextval('subgroup_id_sequence')::bigint");
        const int64_t id = first.integer(0, 0);
        const int64_t last = std::min<int64_t>(id + std::max<int64_t>(count, 1) - 1, INT32_MAX);
        connection_.query("SELECT setval('subgroup_id_sequence', $1)", Parameters().add(last));
        connection_.query("SELECT pg_advisory_unlock($1)", key);
        return id;
    }

    int64_t largest_characteristic_id() override
    {
        lock_store();
        return connection_.query("SELECT coalesce(max(characteristic_id), 0) FROM characteristic")
            .integer(0, 0);
    }

    int64_t largest_definition_key() override
    {
        lock_store();
        return connection_.query("SELECT coalesce(max(definition_key), 0) FROM definition")
            .integer(0, 0);
    }

    std::optional<ImportLogRow> import_with_digest(std::string_view digest) override
    {
        // Imports of the same bytes take turns, so that the second finds the
        // first once it committed.
        connection_.query("SELECT pg_advisory_xact_lock(hashtext(current_schema()), hashtext($1))",
                          Parameters().add(digest));
        return read_import_with_digest(connection_, digest);
    }

    int32_t add_import(const ImportLogRow &row, const std::vector<ImportedPart> &parts) override
    {
        lock_history();
        return write_import(connection_, row, parts);
    }

    std::optional<LimitSettingRow> setting_in_force(int32_t id, std::string_view at) override
    {
        lock_characteristic(id);
        return read_setting_in_force(connection_, id, at);
    }

    int32_t add_limit_setting(const LimitSettingRow &row) override
    {
        lock_history();
        return write_limit_setting(connection_, row);
    }

    int32_t add_chart_limits(const ChartLimitsRow &row) override
    {
        lock_history();
        return write_chart_limits(connection_, row);
    }

    void put_limit_settings(int32_t id, const std::vector<LimitSettingRow> &rows) override
    {
        lock_history();
        replace_limit_settings(connection_, id, rows);
    }

    // Sends what waits; the end of the import's work.
    void finish() { send_batches(); }

private:
    // The sequence's own lock and the history's, which its ids are taken
    // under until the import commits: the store's key with a bit that no
    // characteristic id sets.
    static constexpr int64_t sequence_lock_bit = int64_t{1} << 31;
    static constexpr int64_t history_lock = (int64_t{1} << 31) | 1;

    void lock_history()
    {
        if (!history_locked_) {
            connection_.query("SELECT pg_advisory_xact_lock($1)",
                              Parameters().add(store_key_ | history_lock));
            history_locked_ = true;
        }
    }

    std::optional<int32_t> known(std::optional<int32_t> id)
    {
        if (id) {
            known_characteristics_.insert(*id);
        }
        return id;
    }

    void lock_store()
    {
        if (!store_locked_) {
            connection_.query("SELECT pg_advisory_xact_lock($1)", Parameters().add(store_key_));
            store_locked_ = true;
        }
    }

    void lock_characteristic(int32_t id)
    {
        if (locked_characteristics_.insert(id).second) {
            connection_.query("SELECT pg_advisory_xact_lock($1)",
                              Parameters().add(store_key_ | static_cast<uint32_t>(id)));
        }
    }

    bool definition_known(int64_t key)
    {
        if (known_definitions_.contains(key)) {
            return true;
        }
        if (!is_int32(key)) {
            return false;
        }
        const Result found = connection_.query("SELECT 1 FROM definition WHERE definition_key = $1",
                                               Parameters().add(key));
        if (found.rows() == 0) {
            return false;
        }
        known_definitions_.insert(key);
        return true;
    }

    // True for a row that the store cannot refuse: a new id of the range,
    // known references, fields in range.
    bool fits_a_batch(const SubgroupRow &row)
    {
        return row.id >= 1 && row.id <= std::numeric_limits<int32_t>::max() &&
               !added_subgroups_.contains(row.id) && row.id >= stored_subgroups_below_ &&
               known_characteristics_.contains(row.characteristic_id) &&
               definition_known(row.definition_key) && is_int32(row.interval_key) &&
               row.stored_count >= 0 && row.stored_count <= std::numeric_limits<int32_t>::max() &&
               row.value_count >= 0 && row.value_count <= std::numeric_limits<int32_t>::max() &&
               is_stored_time_stamp(row.recorded_at);
    }

    void insert_subgroup(const SubgroupRow &row)
    {
        connection_.query_or_undo(R"sql(
            INSERT INTO subgroup (subgroup_id, characteristic_id, definition_key, interval_key,
                                  stored_count, recorded_at, value_count)
            VALUES ($1, $2, $3, $4, $5, $6, $7))sql",
                                  Parameters()
                                      .add(row.id)
                                      .add(row.characteristic_id)
                                      .add(row.definition_key)
                                      .add(row.interval_key)
                                      .add(row.stored_count)
                                      .add(row.recorded_at)
                                      .add(row.value_count));
        largest_batched_id_ = std::max(largest_batched_id_, row.id);
    }

    void send_full_batches()
    {
        if (subgroup_rows_.size() + value_rows_.size() + inspection_size_rows_.size() >=
            batch_bytes) {
            send_batches();
        }
    }

    // Subgroups first: the values and inspection sizes refer to them.
    void send_batches()
    {
        try {
            if (!subgroup_rows_.empty()) {
                connection_.copy_in(
                    "COPY subgroup (subgroup_id, characteristic_id, definition_key, "
                    "interval_key, stored_count, recorded_at, value_count) "
                    "FROM STDIN",
                    subgroup_rows_.text());
                subgroup_rows_.clear();
            }
            if (!value_rows_.empty()) {
                connection_.copy_in(
                    "COPY value (subgroup_id, position, value_key, value) FROM STDIN",
                    value_rows_.text());
                value_rows_.clear();
            }
            if (!inspection_size_rows_.empty()) {
                connection_.copy_in(
                    "COPY inspection_size (subgroup_id, inspection_size) FROM STDIN",
                    inspection_size_rows_.text());
                inspection_size_rows_.clear();
            }
        } catch (const StoreError &failure) {
            // Rows that the checks let through, refused after all: another
            // writer stored the same keys meanwhile.
            throw StoreError(std::string("the server refused rows of the import: ") +
                                 failure.what(),
                             failure.rejects_row() ? StoreErrorKind::failure : failure.kind());
        }
        move_sequence_past_named_ids();
    }

    // Ids that the import named, not taken from the sequence, must never be
    // taken from it later.
    void move_sequence_past_named_ids()
    {
        if (largest_batched_id_ <= sequence_passed_) {
            return;
        }
        connection_.query("SELECT setval('subgroup_id_sequence', greatest($1::bigint, "
                          "(SELECT last_value FROM subgroup_id_sequence)))",
                          Parameters().add(largest_batched_id_));
        sequence_passed_ = largest_batched_id_;
    }

    Connection &connection_;
    int64_t store_key_;
    bool store_locked_ = false;
    bool history_locked_ = false;
    std::unordered_set<int32_t> locked_characteristics_;
    std::unordered_set<int64_t> known_characteristics_;
    std::unordered_set<int64_t> known_definitions_;
    std::set<std::pair<int32_t, int32_t>> noted_value_keys_;
    IdRuns added_subgroups_;
    IdRuns sized_subgroups_;                       // given an inspection size by this import
    int64_t stored_subgroups_below_ = 1;           // every stored id is below it at the start
    int64_t latest_subgroup_ = 0;                  // and the positions of its values,
    std::unordered_set<int64_t> latest_positions_; // in whatever order they came
    int64_t largest_batched_id_ = 0;
    int64_t sequence_passed_ = 0;
    CopyRows subgroup_rows_;
    CopyRows value_rows_;
    CopyRows inspection_size_rows_;
};

// Ends the transaction with a rollback unless it committed.
class WriteTransaction {
public:
    explicit WriteTransaction(Connection &connection) : connection_(connection)
    {
        // A writer waits for another's lock as long as a SQLite import does.
        connection.execute("BEGIN; SET LOCAL lock_timeout = '600s'");
    }
    ~WriteTransaction()
    {
        if (open_) {
            try {
                connection_.execute("ROLLBACK");
            } catch (const StoreError &) {
                // A lost connection's transaction ended on the server.
            }
        }
    }
    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;

    void commit()
    {
        connection_.execute("COMMIT");
        open_ = false;
    }

private:
    Connection &connection_;
    bool open_ = true;
};

bool is_refused_write(const StoreError &failure)
{
    const auto *server = dynamic_cast<const ServerError *>(&failure);
    return server != nullptr && (server->sqlstate() == insufficient_privilege ||
                                 server->sqlstate() == read_only_transaction);
}

} // namespace

void write_postgresql_store(const std::string &locator,
                            const std::function<void(StoreWriter &)> &work)
{
    Connection connection(locator, zep_text::shown_locator(locator));
    const std::string &name = connection.shown_name();
    try {
        WriteTransaction transaction(connection);
        prepare_store_for_writing(connection);
        {
            ServerWriter writer(connection);
            work(writer);
            writer.finish();
        }
        transaction.commit();
    } catch (const StoreError &failure) {
        if (is_refused_write(failure)) {
            throw StoreError("store " + quoted(name) + " is read-only: cannot import into it (" +
                             failure.what() + ")");
        }
        if (failure.kind() == StoreErrorKind::busy) {
            throw StoreError("store " + quoted(name) + " is busy: " + failure.what(),
                             failure.kind());
        }
        throw;
    }
}

} // namespace zep_store
