/*
 * Holds the SQL scripts that build a process store's tables and the code that decides which of
 * them to run. A version number read from the database drives everything: 0 means an empty schema,
 * which gets the first script and then every later step, while an older store gets just the steps
 * it lacks. The caller's transaction ties the work together, since the advisory lock lasts as long
 * as it does and the version row is brought up to date after the last step. The key for that lock
 * is also offered to other code, which can lock a single characteristic with it.
 */
#include "pg_schema.h"

#include <algorithm>
#include <array>
#include <string>

namespace zep_store {

namespace {

// The store of version 3. Integer columns that the trend library's records
// carry as int32 are PostgreSQL integers and keep the SQLite store's named
// CHECKs, which the store's messages quote; reals are double precision and
// finite; texts that are compared or ordered use the "C" collation, so that
// text order is byte order, as in SQLite, and a time stamp's text order is
// time order.
constexpr const char *version_3_schema_sql = R"sql(
CREATE TABLE process_store (
    application_id integer NOT NULL,
    schema_version integer NOT NULL
);

CREATE TABLE characteristic (
    characteristic_id integer PRIMARY KEY
        CONSTRAINT characteristic_id_range CHECK (characteristic_id BETWEEN 1 AND 2147483647),
    name text COLLATE "C" NOT NULL UNIQUE
        CONSTRAINT name_of_1_to_255_bytes CHECK (octet_length(name) BETWEEN 1 AND 255)
        CONSTRAINT name_not_all_digits CHECK (name ~ '[^0-9]'),
    unit text COLLATE "C" NOT NULL DEFAULT ''
        CONSTRAINT unit_of_at_most_31_bytes CHECK (octet_length(unit) <= 31),
    upper_bound double precision
        CONSTRAINT upper_bound_finite CHECK (abs(upper_bound) <= 1.7976931348623157e308),
    lower_bound double precision
        CONSTRAINT lower_bound_finite CHECK (abs(lower_bound) <= 1.7976931348623157e308),
    upper_limit double precision
        CONSTRAINT upper_limit_finite CHECK (abs(upper_limit) <= 1.7976931348623157e308),
    lower_limit double precision
        CONSTRAINT lower_limit_finite CHECK (abs(lower_limit) <= 1.7976931348623157e308),
    target double precision CONSTRAINT target_finite CHECK (abs(target) <= 1.7976931348623157e308),
    key_unit text COLLATE "C"
        CONSTRAINT key_unit_known CHECK (key_unit IN ('second', 'minute', 'hour', 'day')),
    key_origin text COLLATE "C"
        CONSTRAINT "key_origin_is_yyyy_mm_ddThh_mm_ss"
        CHECK (key_origin ~ '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$'
               AND to_char(key_origin::timestamp, 'YYYY-MM-DD"T"HH24:MI:SS') = key_origin),
    CONSTRAINT lower_bound_not_above_upper_bound CHECK (lower_bound <= upper_bound),
    CONSTRAINT lower_limit_not_above_upper_limit CHECK (lower_limit <= upper_limit),
    CONSTRAINT target_within_limits CHECK (target >= lower_limit AND target <= upper_limit),
    CONSTRAINT key_origin_given_with_key_unit CHECK ((key_origin IS NULL) = (key_unit IS NULL))
);

CREATE TABLE definition (
    definition_key integer PRIMARY KEY
        CONSTRAINT definition_key_range CHECK (definition_key BETWEEN 1 AND 2147483647),
    counting_mode integer NOT NULL
        CONSTRAINT counting_mode_0_or_1 CHECK (counting_mode IN (0, 1)),
    name text COLLATE "C" NOT NULL DEFAULT ''
        CONSTRAINT definition_name_of_at_most_255_bytes CHECK (octet_length(name) <= 255)
);

CREATE TABLE subgroup (
    subgroup_id integer PRIMARY KEY
        CONSTRAINT subgroup_id_range CHECK (subgroup_id BETWEEN 1 AND 2147483647),
    characteristic_id integer NOT NULL REFERENCES characteristic (characteristic_id),
    definition_key integer NOT NULL REFERENCES definition (definition_key),
    interval_key integer NOT NULL
        CONSTRAINT interval_key_range CHECK (interval_key BETWEEN -2147483648 AND 2147483647),
    stored_count integer NOT NULL
        CONSTRAINT stored_count_range CHECK (stored_count BETWEEN 0 AND 2147483647),
    recorded_at text COLLATE "C" NOT NULL
        CONSTRAINT "recorded_at_is_yyyy_mm_ddThh_mm_ss"
        CHECK (recorded_at ~ '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$'
               AND to_char(recorded_at::timestamp, 'YYYY-MM-DD"T"HH24:MI:SS') = recorded_at),
    value_count integer NOT NULL DEFAULT 0
        CONSTRAINT value_count_range CHECK (value_count BETWEEN 0 AND 2147483647)
);

CREATE INDEX subgroup_in_selection_order
    ON subgroup (characteristic_id, interval_key, recorded_at, subgroup_id)
    INCLUDE (definition_key, stored_count, value_count);
CREATE INDEX subgroup_by_definition ON subgroup (definition_key);

-- Subgroup ids that imports take, so that writers at once never take the
-- same; an import that names its ids moves it past them.
CREATE SEQUENCE subgroup_id_sequence AS integer MINVALUE 1;

CREATE TABLE value (
    subgroup_id integer NOT NULL REFERENCES subgroup (subgroup_id),
    position integer NOT NULL
        CONSTRAINT position_range CHECK (position BETWEEN 1 AND 2147483647),
    value_key integer NOT NULL
        CONSTRAINT value_key_range CHECK (value_key BETWEEN -2147483648 AND 2147483647),
    value double precision NOT NULL
        CONSTRAINT value_finite CHECK (abs(value) <= 1.7976931348623157e308),
    PRIMARY KEY (subgroup_id, position)
);

CREATE TABLE counted_key (
    characteristic_id integer NOT NULL REFERENCES characteristic (characteristic_id),
    value_key integer NOT NULL
        CONSTRAINT counted_key_range CHECK (value_key BETWEEN -2147483648 AND 2147483647),
    PRIMARY KEY (characteristic_id, value_key)
);

CREATE TABLE stored_value_key (
    characteristic_id integer NOT NULL REFERENCES characteristic (characteristic_id),
    value_key integer NOT NULL,
    PRIMARY KEY (characteristic_id, value_key)
);
)sql";

// Version 4, as in the SQLite store: the import log and the history of each
// characteristic's settings; a store of version 3 gets one setting from the
// start for each characteristic, of unknown date. NULL effective_from (from
// the start) sorts first, as in SQLite. Imports and settings take their ids
// under a lock of the history (see the writer), so that ids have no gaps.
constexpr const char *version_4_step_sql = R"sql(
CREATE TABLE import_log (
    import_id integer PRIMARY KEY
        CONSTRAINT import_id_range CHECK (import_id BETWEEN 1 AND 2147483647),
    digest text COLLATE "C" NOT NULL
        CONSTRAINT digest_is_sha256_hex CHECK (digest ~ '^[0-9a-f]{64}$'),
    source_name text COLLATE "C" NOT NULL
        CONSTRAINT source_name_of_at_most_255_bytes CHECK (octet_length(source_name) <= 255),
    rows_read bigint NOT NULL CONSTRAINT rows_read_not_negative CHECK (rows_read >= 0),
    first_time text COLLATE "C"
        CONSTRAINT "first_time_is_yyyy_mm_ddThh_mm_ss"
        CHECK (first_time ~ '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$'
               AND to_char(first_time::timestamp, 'YYYY-MM-DD"T"HH24:MI:SS') = first_time),
    last_time text COLLATE "C"
        CONSTRAINT "last_time_is_yyyy_mm_ddThh_mm_ss"
        CHECK (last_time ~ '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$'
               AND to_char(last_time::timestamp, 'YYYY-MM-DD"T"HH24:MI:SS') = last_time),
    imported_at text COLLATE "C" NOT NULL
        CONSTRAINT "imported_at_is_yyyy_mm_ddThh_mm_ss"
        CHECK (imported_at ~ '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$'
               AND to_char(imported_at::timestamp, 'YYYY-MM-DD"T"HH24:MI:SS') = imported_at),
    subgroup_seconds integer
        CONSTRAINT subgroup_seconds_range CHECK (subgroup_seconds BETWEEN 1 AND 2147483647),
    subgroup_origin text COLLATE "C"
        CONSTRAINT "subgroup_origin_is_yyyy_mm_ddThh_mm_ss"
        CHECK (subgroup_origin ~ '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$'
               AND to_char(subgroup_origin::timestamp, 'YYYY-MM-DD"T"HH24:MI:SS') = subgroup_origin)
        CONSTRAINT subgroup_origin_given_with_seconds
        CHECK ((subgroup_origin IS NULL) = (subgroup_seconds IS NULL))
);
CREATE INDEX import_log_by_digest ON import_log (digest);

CREATE TABLE import_characteristic (
    import_id integer NOT NULL REFERENCES import_log (import_id),
    characteristic_id integer NOT NULL REFERENCES characteristic (characteristic_id),
    subgroups bigint NOT NULL CONSTRAINT subgroups_not_negative CHECK (subgroups >= 0),
    value_total bigint NOT NULL CONSTRAINT value_total_not_negative CHECK (value_total >= 0),
    first_subgroup_id integer,
    last_subgroup_id integer,
    CONSTRAINT subgroup_ids_in_order CHECK (first_subgroup_id <= last_subgroup_id),
    PRIMARY KEY (import_id, characteristic_id)
);

CREATE TABLE limit_setting (
    setting_id integer PRIMARY KEY
        CONSTRAINT setting_id_range CHECK (setting_id BETWEEN 1 AND 2147483647),
    characteristic_id integer NOT NULL REFERENCES characteristic (characteristic_id),
    effective_from text COLLATE "C"
        CONSTRAINT "effective_from_is_yyyy_mm_ddThh_mm_ss"
        CHECK (effective_from ~ '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$'
               AND to_char(effective_from::timestamp, 'YYYY-MM-DD"T"HH24:MI:SS') = effective_from),
    unit text COLLATE "C" NOT NULL DEFAULT ''
        CONSTRAINT setting_unit_of_at_most_31_bytes CHECK (octet_length(unit) <= 31),
    upper_limit double precision
        CONSTRAINT setting_upper_limit_finite CHECK (abs(upper_limit) <= 1.7976931348623157e308),
    lower_limit double precision
        CONSTRAINT setting_lower_limit_finite CHECK (abs(lower_limit) <= 1.7976931348623157e308),
    target double precision
        CONSTRAINT setting_target_finite CHECK (abs(target) <= 1.7976931348623157e308),
    set_at text COLLATE "C"
        CONSTRAINT "set_at_is_yyyy_mm_ddThh_mm_ss"
        CHECK (set_at ~ '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$'
               AND to_char(set_at::timestamp, 'YYYY-MM-DD"T"HH24:MI:SS') = set_at),
    CONSTRAINT setting_lower_limit_not_above_upper_limit CHECK (lower_limit <= upper_limit),
    CONSTRAINT setting_target_within_limits CHECK (target >= lower_limit AND target <= upper_limit)
);
CREATE INDEX limit_setting_in_force_order
    ON limit_setting (characteristic_id, effective_from NULLS FIRST, setting_id);
INSERT INTO limit_setting (setting_id, characteristic_id, effective_from, unit, upper_limit,
                           lower_limit, target)
    SELECT row_number() OVER (ORDER BY characteristic_id), characteristic_id, NULL, unit,
           upper_limit, lower_limit, target
    FROM characteristic;
)sql";

// Version 5: control limits kept with a characteristic, as in a file store.
constexpr const char *version_5_step_sql = R"sql(
CREATE TABLE chart_limits (
    limits_id integer PRIMARY KEY
        CONSTRAINT limits_id_range CHECK (limits_id BETWEEN 1 AND 2147483647),
    characteristic_id integer NOT NULL REFERENCES characteristic (characteristic_id),
    chart text COLLATE "C" NOT NULL
        CONSTRAINT chart_known CHECK (chart IN ('own', 'xbar-r', 'xbar-s', 'i-mr', 'p', 'np', 'c', 'u')),
    statistic_code integer NOT NULL
        CONSTRAINT statistic_code_range CHECK (statistic_code BETWEEN 0 AND 2147483647),
    centre double precision NOT NULL
        CONSTRAINT centre_finite CHECK (abs(centre) <= 1.7976931348623157e308),
    sigma double precision NOT NULL
        CONSTRAINT sigma_finite_not_negative CHECK (sigma >= 0 AND sigma <= 1.7976931348623157e308),
    baseline_from text COLLATE "C"
        CONSTRAINT "baseline_from_is_yyyy_mm_ddThh_mm_ss"
        CHECK (baseline_from ~ '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$'
               AND to_char(baseline_from::timestamp, 'YYYY-MM-DD"T"HH24:MI:SS') = baseline_from),
    baseline_to text COLLATE "C"
        CONSTRAINT "baseline_to_is_yyyy_mm_ddThh_mm_ss"
        CHECK (baseline_to ~ '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$'
               AND to_char(baseline_to::timestamp, 'YYYY-MM-DD"T"HH24:MI:SS') = baseline_to),
    baseline_elements integer NOT NULL
        CONSTRAINT baseline_elements_range CHECK (baseline_elements BETWEEN 1 AND 2147483647),
    effective_from text COLLATE "C"
        CONSTRAINT "limits_effective_from_is_yyyy_mm_ddThh_mm_ss"
        CHECK (effective_from ~ '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$'
               AND to_char(effective_from::timestamp, 'YYYY-MM-DD"T"HH24:MI:SS') = effective_from),
    set_at text COLLATE "C" NOT NULL
        CONSTRAINT "limits_set_at_is_yyyy_mm_ddThh_mm_ss"
        CHECK (set_at ~ '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$'
               AND to_char(set_at::timestamp, 'YYYY-MM-DD"T"HH24:MI:SS') = set_at)
);
CREATE INDEX chart_limits_in_force_order
    ON chart_limits (characteristic_id, chart, statistic_code, effective_from NULLS FIRST,
                     limits_id);
)sql";

// Version 6: the inspection size of a subgroup, as in a file store.
constexpr const char *version_6_step_sql = R"sql(
CREATE TABLE inspection_size (
    subgroup_id integer PRIMARY KEY REFERENCES subgroup (subgroup_id),
    inspection_size double precision NOT NULL
        CONSTRAINT inspection_size_positive_finite
        CHECK (inspection_size > 0 AND inspection_size <= 1.7976931348623157e308)
);
)sql";

// The steps from each version to the next after the first:
// schema_steps[v - server_store_first_version] makes version v + 1 of v.
constexpr std::array<const char *, server_store_version - server_store_first_version> schema_steps{
    version_4_step_sql, version_5_step_sql, version_6_step_sql};

// Builds the range for the refusal message from the two constants, at present "3 to 6", so the
// text follows when a version is added.
std::string versions_read()
{
    return std::to_string(server_store_first_version) + " to " +
           std::to_string(server_store_version);
}

// Waits until no other transaction holds the store-wide key, then holds it until the caller's
// transaction commits or rolls back; there is no unlock call. Outside a transaction the lock would
// end with this one statement and protect none of the steps after it.
void lock_store(Connection &connection)
{
    // Id 0 stands for the whole store. It cannot collide with the lock of a characteristic,
    // because the table's CHECK starts those ids at 1.
    connection.query("SELECT pg_advisory_xact_lock($1)",
                     Parameters().add(advisory_key(connection, 0)));
}

// Changes the existing row and never inserts one, so the row must be there already. The statement
// needs no WHERE because a store has exactly one row here, which read_schema_version insists on.
void set_version(Connection &connection, int32_t version)
{
    connection.query("UPDATE process_store SET schema_version = $1",
                     Parameters().add(int64_t{version}));
}

} // namespace

// Narrows the answer down in a fixed order: is there a schema, is there a process_store table,
// does its row carry the right application id, is the version in range. Each test relies on the
// ones before it, and a failure ends in a StoreError that names the store. It takes no lock, so
// the answer may be out of date by the time a caller acts on it unless the caller holds the store
// lock.
int32_t read_schema_version(Connection &connection)
{
    const std::string &name = connection.shown_name();
    // One round trip answers three questions: column 0 whether a current schema exists, column 1
    // whether process_store can be found, column 2 how many relations the schema holds.
    // to_regclass gives NULL for an unknown table where naming it directly would raise an error,
    // and in PostgreSQL an error would abort the caller's transaction. pg_class lists indexes,
    // sequences and views as well as tables, so any of these makes the count nonzero.
    const Result found = connection.query(R"sql(
        SELECT current_schema() IS NOT NULL, to_regclass('process_store') IS NOT NULL,
               (SELECT count(*) FROM pg_class WHERE relnamespace = (
                    SELECT oid FROM pg_namespace WHERE nspname = current_schema())))sql");
    // This has to come first: without a current schema the count in column 2 compares with NULL
    // and gives 0, so a missing schema would otherwise pass for an empty one and be reported as
    // version 0.
    if (!found.boolean(0, 0)) {
        throw StoreError(quoted(name) + " names no schema to hold a store: none of its "
                                        "search_path exists");
    }
    if (!found.boolean(0, 1)) {
        // Only a schema with no relations at all counts as a store yet to be created. If it holds
        // even one foreign table, the store is refused, so that its tables are not mixed with
        // those of another application.
        if (found.integer(0, 2) == 0) {
            return 0;
        }
        throw StoreError(quoted(name) + " is a PostgreSQL database but not a process store");
    }
    const Result identity =
        connection.query("SELECT application_id, schema_version FROM process_store");
    // The row count is tested first so that the field is not read from an empty result. Several
    // rows are refused too, as it would be unclear which one gives the version.
    if (identity.rows() != 1 || identity.integer(0, 0) != server_store_application_id) {
        throw StoreError(quoted(name) + " is a PostgreSQL database but not a process store");
    }
    const int64_t version = identity.integer(0, 1);
    // Both ends matter: a version below the first has no migration step to start from, and one
    // above the current version was written by a newer library whose tables this code does not
    // know.
    if (version < server_store_first_version || version > server_store_version) {
        throw StoreError("store " + quoted(name) + " has schema version " +
                         std::to_string(version) + "; this library reads versions " +
                         versions_read());
    }
    // The range check above leaves only 3 to 6, so narrowing from 64 bits loses nothing.
    return static_cast<int32_t>(version);
}

// Checks the version, locks, checks again, then runs the missing steps. It must run inside a
// transaction: PostgreSQL rolls back table definitions like any other change, so a step that fails
// leaves the store as it was. Without one, the tables of the earlier steps would stay under the
// old version number, and the next attempt would fail on tables that already exist.
void prepare_store_for_writing(Connection &connection)
{
    // The usual case, a store already up to date, returns here without the lock, so ordinary
    // writers do not queue for one another at this point.
    if (read_schema_version(connection) == server_store_version) {
        return;
    }
    lock_store(connection);
    // The first reading may be stale, since another writer can have created or migrated the store
    // during the wait for the lock. The steps to run are chosen from this second reading alone.
    const int32_t version = read_schema_version(connection);
    if (version == 0) {
        connection.execute(version_3_schema_sql);
        // The row starts at version 3, matching the tables just made, and gives set_version a row
        // to update once the later steps have run.
        connection.query("INSERT INTO process_store VALUES ($1, $2)",
                         Parameters()
                             .add(int64_t{server_store_application_id})
                             .add(int64_t{server_store_first_version}));
    }
    // A new store has version 0 but now holds the tables of version 3, so the maximum starts it at
    // step 3; starting from 0 would index before the array. A new store thus runs steps 3, 4 and
    // 5, a store of version 5 runs step 5 alone, and one that another writer has just finished
    // runs none.
    for (int32_t step = std::max(version, server_store_first_version); step < server_store_version;
         ++step) {
        try {
            // Step 5, for example, takes element 5 - 3 = 2, the script that makes version 6. When
            // server_store_version is raised, its script must be appended to schema_steps: the
            // array grows with the constant, and an element without an initialiser would be a null
            // pointer here.
            connection.execute(
                schema_steps[static_cast<std::size_t>(step - server_store_first_version)]);
        } catch (const StoreError &failure) {
            // Adds the store and both versions to the server's message but passes on the kind of
            // the original failure, so a caller that tells failures apart by kind still can. For a
            // new store the message gives 0 as the starting version.
            throw StoreError("cannot migrate store " + quoted(connection.shown_name()) +
                                 " from schema version " + std::to_string(version) + " to " +
                                 std::to_string(server_store_version) + ": " + failure.what(),
                             failure.kind());
        }
    }
    // Written once, after the last step, so the number never runs ahead of the tables. If another
    // writer did the work during the wait, this merely writes the same number again.
    set_version(connection, server_store_version);
}

// Needs a current schema, because the lookup finds no row without one; prepare_store_for_writing
// has made sure of that through read_schema_version before it locks.
int64_t advisory_key(Connection &connection, int32_t characteristic_id)
{
    const Result schema =
        connection.query("SELECT oid::bigint FROM pg_namespace WHERE nspname = current_schema()");
    // The shift is done unsigned because a schema's oid can use all 32 bits and would then reach
    // the sign bit. The id goes through uint32_t so that a negative one could not spread ones into
    // the upper half. With oid 2200 and characteristic 7 the key is 2200 * 2^32 + 7 =
    // 9448928051207.
    return static_cast<int64_t>(static_cast<uint64_t>(schema.integer(0, 0)) << 32 |
                                static_cast<uint32_t>(characteristic_id));
}

} // namespace zep_store
