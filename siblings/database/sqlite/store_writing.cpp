/* The writing side of the SQLite back end: the one way an import writes a
 * store. Its schema is brought to the current version and the work done,
 * all in one write transaction. A missing store is built under a name of its
 * own and published only when the work committed; on failure the store is
 * as it was, and nothing of a new store is left. */
#include "characteristics.h"
#include "sqlite_store.h"
#include "store_file.h"
#include "store_history.h"
#include "store_schema.h"

namespace zep_store {

namespace {

// An aggregate without GROUP BY yields one row even over an empty table, with NULL in it, so an
// empty table is read through integer() and not through the 0 fallback. Each `sql` passed here is
// a bare max().
int64_t largest(sqlite3 *db, const char *sql)
{
    Statement query(db, sql);
    return query.step() ? query.integer(0) : 0;
}

// Carries out the import's writes on one connection. The insert statements are prepared once, as
// members, and bound anew for each row; a few queries are built inside their methods. Constructing
// the writer therefore needs the tables of the current schema, so prepare_store_for_import has to
// run first. It begins and commits nothing itself: write_into owns the transaction that its rows
// belong to.
class SqliteWriter final : public StoreWriter {
public:
    explicit SqliteWriter(sqlite3 *db) : db_(db), finder_(db) {}

    std::optional<int32_t> characteristic_with_id(int64_t id) override
    {
        return finder_.with_id(id);
    }

    std::optional<int32_t> characteristic_named(std::string_view name) override
    {
        return finder_.named(name);
    }

    // Writes two rows, the characteristic and its first limit setting. The second INSERT selects
    // from the row that the first one made, so with the two runs swapped it would find nothing and
    // add no setting, without an error.
    void add_characteristic(const NewCharacteristic &row) override
    {
        characteristic_.bind(1, row.id)
            .bind(2, row.name)
            .bind(3, row.unit)
            .bind(4, row.upper_bound)
            .bind(5, row.lower_bound)
            .bind(6, row.upper_limit)
            .bind(7, row.lower_limit)
            .bind(8, row.target);
        // key_origin is dereferenced on the strength of key_unit alone, so a row that has a unit
        // must have an origin as well.
        if (row.key_unit) {
            characteristic_.bind(9, *row.key_unit).bind(10, *row.key_origin);
        }
        characteristic_.run();
        // Its first setting holds from the start.
        first_setting_.bind(1, row.id);
        first_setting_.run();
    }

    void add_definition(int32_t key, int32_t counting_mode, std::string_view name) override
    {
        definition_.bind(1, int64_t{key}).bind(2, int64_t{counting_mode}).bind(3, name);
        definition_.run();
    }

    void add_counted_key(int32_t characteristic_id, int32_t value_key) override
    {
        counted_key_.bind(1, int64_t{characteristic_id}).bind(2, int64_t{value_key});
        counted_key_.run();
    }

    void add_subgroup(const SubgroupRow &row) override
    {
        subgroup_.bind(1, row.id)
            .bind(2, row.characteristic_id)
            .bind(3, row.definition_key)
            .bind(4, row.interval_key)
            .bind(5, row.stored_count)
            .bind(6, row.recorded_at)
            .bind(7, row.value_count);
        subgroup_.run();
    }

    // Adds the value's row only and leaves the subgroup's value_count alone. The count has to be
    // made to match through add_subgroup or add_to_value_count, because ValueStream refuses a
    // subgroup whose values and count differ.
    void add_value(const ValueRow &row) override
    {
        value_.bind(1, row.subgroup_id)
            .bind(2, row.position)
            .bind(3, row.value_key)
            .bind(4, row.value);
        value_.run();
    }

    // Adds to the count already stored rather than replacing it: a subgroup with 5 values that
    // gains 3 takes a `count` of 3 and ends at 8.
    void add_to_value_count(int32_t subgroup_id, int64_t count) override
    {
        add_values_.bind(1, int64_t{subgroup_id}).bind(2, count);
        add_values_.run();
    }

    void add_inspection_size(const InspectionSizeRow &row) override
    {
        inspection_size_.bind(1, row.subgroup_id).bind(2, row.inspection_size);
        inspection_size_.run();
    }

    // OR IGNORE drops a row that conflicts with a unique key instead of failing, so a pair already
    // noted may be noted again.
    void note_value_key(int32_t characteristic_id, int32_t value_key) override
    {
        value_key_.bind(1, int64_t{characteristic_id}).bind(2, int64_t{value_key});
        value_key_.run();
    }

    // The id must be that of a subgroup already in the store, since the column is read straight
    // after step().
    int32_t characteristic_of_subgroup(int32_t subgroup_id) override
    {
        characteristic_of_subgroup_.bind(1, int64_t{subgroup_id}).step();
        const int32_t id = characteristic_of_subgroup_.int32(0, "characteristic id");
        // The id is copied out first, as a column can be read only until the reset; the reset then
        // ends the query so that the next call can bind it again.
        characteristic_of_subgroup_.reset();
        return id;
    }

    std::optional<StoredCharacteristic> characteristic_settings(std::string_view name) override
    {
        // max(interval_key) is NULL for a characteristic without subgroups; the EXISTS column
        // tells that case from one whose largest key is 0.
        Statement query(db_, R"sql(
            SELECT characteristic_id, unit, upper_limit, lower_limit, target, key_unit, key_origin,
                   (SELECT max(interval_key) FROM subgroup s
                     WHERE s.characteristic_id = c.characteristic_id),
                   EXISTS (SELECT 1 FROM subgroup s WHERE s.characteristic_id = c.characteristic_id)
            FROM characteristic c WHERE name = ?1)sql");
        query.bind(1, name);
        if (!query.step()) {
            return std::nullopt;
        }
        return StoredCharacteristic{query.int32(0, "characteristic id"),
                                    query.text(1),
                                    query.optional_real(2),
                                    query.optional_real(3),
                                    query.optional_real(4),
                                    query.optional_text(5),
                                    query.optional_text(6),
                                    query.integer(7),
                                    query.integer(8) != 0};
    }

    void set_key_time(int32_t id, std::string_view unit, std::string_view origin) override
    {
        Statement update(db_, R"sql(
            UPDATE characteristic SET key_unit = ?2, key_origin = ?3
            WHERE characteristic_id = ?1)sql");
        update.bind(1, int64_t{id}).bind(2, unit).bind(3, origin);
        update.run();
    }

    std::optional<int64_t> definition_named(int32_t counting_mode, std::string_view name) override
    {
        // Should several definitions share the mode and the name, the lowest key wins: of keys 4
        // and 9 it returns 4, whatever order the rows are stored in.
        Statement query(db_, R"sql(
            SELECT definition_key FROM definition WHERE counting_mode = ?1 AND name = ?2
            ORDER BY definition_key LIMIT 1)sql");
        query.bind(1, int64_t{counting_mode}).bind(2, name);
        if (!query.step()) {
            return std::nullopt;
        }
        return query.integer(0);
    }

    // The import holds the store's write lock: no other writer takes ids.
    int64_t new_subgroup_ids(int64_t) override
    {
        // Returns the first free id, 42 when the largest stored is 41. Nothing is reserved: a
        // second call before a subgroup is inserted returns the same id.
        return largest(db_, "SELECT max(subgroup_id) FROM subgroup") + 1;
    }
    int64_t largest_characteristic_id() override
    {
        return largest(db_, "SELECT max(characteristic_id) FROM characteristic");
    }
    int64_t largest_definition_key() override
    {
        return largest(db_, "SELECT max(definition_key) FROM definition");
    }

    std::optional<ImportLogRow> import_with_digest(std::string_view digest) override
    {
        return read_import_with_digest(db_, digest);
    }

    // Like the limit methods below, this passes on the writer's own connection, so the rows
    // written through it join the open transaction and are undone with it.
    int32_t add_import(const ImportLogRow &row, const std::vector<ImportedPart> &parts) override
    {
        return write_import(db_, row, parts);
    }

    std::optional<LimitSettingRow> setting_in_force(int32_t id, std::string_view at) override
    {
        return read_setting_in_force(db_, id, at);
    }

    int32_t add_limit_setting(const LimitSettingRow &row) override
    {
        return write_limit_setting(db_, row);
    }

    int32_t add_chart_limits(const ChartLimitsRow &row) override
    {
        return write_chart_limits(db_, row);
    }

    void put_limit_settings(int32_t id, const std::vector<LimitSettingRow> &rows) override
    {
        replace_limit_settings(db_, id, rows);
    }

private:
    // Has to stay the first member: members are initialised in declaration order, and the
    // statements below are prepared with db_.
    sqlite3 *db_;
    CharacteristicFinder finder_;
    Statement characteristic_{db_, R"sql(
        INSERT INTO characteristic (characteristic_id, name, unit, upper_bound, lower_bound,
                                    upper_limit, lower_limit, target, key_unit, key_origin)
        VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10))sql"};
    // Copies the limits from the characteristic's own row, so the two agree at the start. The id
    // is one above the largest in the table, and coalesce makes it 1 when the table is empty.
    // set_at is in UTC, which is what SQLite's 'now' gives.
    Statement first_setting_{db_, R"sql(
        INSERT INTO limit_setting (setting_id, characteristic_id, effective_from, unit,
                                   upper_limit, lower_limit, target, set_at)
        SELECT (SELECT coalesce(max(setting_id), 0) + 1 FROM limit_setting), characteristic_id,
               NULL, unit, upper_limit, lower_limit, target,
               strftime('%Y-%m-%dT%H:%M:%S', 'now')
        FROM characteristic WHERE characteristic_id = ?1)sql"};
    Statement definition_{db_, R"sql(
        INSERT INTO definition (definition_key, counting_mode, name) VALUES (?1, ?2, ?3))sql"};
    Statement counted_key_{db_, R"sql(
        INSERT INTO counted_key (characteristic_id, value_key) VALUES (?1, ?2))sql"};
    Statement subgroup_{db_, R"sql(
        INSERT INTO subgroup (subgroup_id, characteristic_id, definition_key, interval_key,
                              stored_count, recorded_at, value_count)
        VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7))sql"};
    Statement value_{db_, R"sql(
        INSERT INTO value (subgroup_id, position, value_key, value) VALUES (?1, ?2, ?3, ?4))sql"};
    Statement add_values_{db_, R"sql(
        UPDATE subgroup SET value_count = value_count + ?2 WHERE subgroup_id = ?1)sql"};
    Statement inspection_size_{db_, R"sql(
        INSERT INTO inspection_size (subgroup_id, inspection_size) VALUES (?1, ?2))sql"};
    Statement characteristic_of_subgroup_{db_, R"sql(
        SELECT characteristic_id FROM subgroup WHERE subgroup_id = ?1)sql"};
    Statement value_key_{db_, R"sql(
        INSERT OR IGNORE INTO stored_value_key (characteristic_id, value_key) VALUES (?1, ?2))sql"};
};

// Does the work in the store file `file` in one transaction; messages name
// the store `store_path`.
void write_into(const std::string &file, const std::string &store_path,
                const std::function<void(StoreWriter &)> &work)
{
    Database db = open_store_for_import(file, store_path);
    try {
        // IMMEDIATE takes the write lock at once, so the version checked and the largest ids read
        // below cannot be changed by another writer before the commit.
        Transaction import(db.get(), "BEGIN IMMEDIATE");
        prepare_store_for_import(db.get(), store_path);
        {
            // The block ends the writer and its statements before the commit, as SQLite refuses to
            // commit while a write statement is still running.
            SqliteWriter writer(db.get());
            work(writer);
        }
        import.commit();
    } catch (const StoreError &failure) {
        // Only a StoreError is given the store's name; any other exception that `work` throws
        // passes through unchanged.
        throw named_store_failure(failure, store_path);
    }
}

} // namespace

void write_sqlite_store(const std::string &path, const std::function<void(StoreWriter &)> &work)
{
    // When publish() returns false, the store is looked for again. If it is there by now, the loop
    // ends and `work` runs a second time, inside that store, so it must not depend on what its
    // first run left behind.
    while (store_missing(path)) {
        NewStoreFile built(path);
        write_into(built.file(), path, work);
        if (built.publish()) {
            return;
        }
    }
    write_into(path, path, work);
}

} // namespace zep_store
