// The schema of a process store in SQLite, its version and its migrations.
#include "store_schema.h"

#include <iterator>
#include <string>

namespace zep_store {

namespace {

// Keys, constraints and indexes of a process store of version 1. Integer
// columns that the trend library's records carry as int32 are held to that
// range; a characteristic's name is never all digits, so a name and a
// decimal id cannot be mistaken for each other. A new store is made of this
// and the steps after it, so that a new store and a migrated one are alike.
constexpr const char *version_1_schema_sql = R"sql(
CREATE TABLE characteristic (
    characteristic_id INTEGER PRIMARY KEY
        CONSTRAINT characteristic_id_range CHECK (characteristic_id BETWEEN 1 AND 2147483647),
    name TEXT NOT NULL UNIQUE
        CONSTRAINT name_of_1_to_255_bytes CHECK (length(CAST(name AS BLOB)) BETWEEN 1 AND 255)
        CONSTRAINT name_not_all_digits CHECK (name GLOB '*[^0-9]*'),
    unit TEXT NOT NULL DEFAULT ''
        CONSTRAINT unit_of_at_most_31_bytes CHECK (length(CAST(unit AS BLOB)) <= 31),
    upper_bound REAL CONSTRAINT upper_bound_finite CHECK (abs(upper_bound) <= 1.7976931348623157e308),
    lower_bound REAL CONSTRAINT lower_bound_finite CHECK (abs(lower_bound) <= 1.7976931348623157e308),
    upper_limit REAL CONSTRAINT upper_limit_finite CHECK (abs(upper_limit) <= 1.7976931348623157e308),
    lower_limit REAL CONSTRAINT lower_limit_finite CHECK (abs(lower_limit) <= 1.7976931348623157e308),
    target REAL CONSTRAINT target_finite CHECK (abs(target) <= 1.7976931348623157e308),
    CONSTRAINT lower_bound_not_above_upper_bound CHECK (lower_bound <= upper_bound),
    CONSTRAINT lower_limit_not_above_upper_limit CHECK (lower_limit <= upper_limit),
    CONSTRAINT target_within_limits CHECK (target >= lower_limit AND target <= upper_limit)
) STRICT;

CREATE TABLE definition (
    definition_key INTEGER PRIMARY KEY
        CONSTRAINT definition_key_range CHECK (definition_key BETWEEN 1 AND 2147483647),
    counting_mode INTEGER NOT NULL
        CONSTRAINT counting_mode_0_or_1 CHECK (counting_mode IN (0, 1)),
    name TEXT NOT NULL DEFAULT ''
        CONSTRAINT definition_name_of_at_most_255_bytes CHECK (length(CAST(name AS BLOB)) <= 255)
) STRICT;

CREATE TABLE subgroup (
    subgroup_id INTEGER PRIMARY KEY
        CONSTRAINT subgroup_id_range CHECK (subgroup_id BETWEEN 1 AND 2147483647),
    characteristic_id INTEGER NOT NULL REFERENCES characteristic (characteristic_id),
    definition_key INTEGER NOT NULL REFERENCES definition (definition_key),
    interval_key INTEGER NOT NULL
        CONSTRAINT interval_key_range CHECK (interval_key BETWEEN -2147483648 AND 2147483647),
    stored_count INTEGER NOT NULL
        CONSTRAINT stored_count_range CHECK (stored_count BETWEEN 0 AND 2147483647),
    recorded_at TEXT NOT NULL
        CONSTRAINT recorded_at_is_yyyy_mm_ddThh_mm_ss
        CHECK (recorded_at IS strftime('%Y-%m-%dT%H:%M:%S', julianday(recorded_at)))
) STRICT;

CREATE INDEX subgroup_in_selection_order
    ON subgroup (characteristic_id, interval_key, recorded_at, subgroup_id);
CREATE INDEX subgroup_by_definition ON subgroup (definition_key);

CREATE TABLE value (
    subgroup_id INTEGER NOT NULL REFERENCES subgroup (subgroup_id),
    position INTEGER NOT NULL
        CONSTRAINT position_range CHECK (position BETWEEN 1 AND 2147483647),
    value_key INTEGER NOT NULL
        CONSTRAINT value_key_range CHECK (value_key BETWEEN -2147483648 AND 2147483647),
    value REAL NOT NULL CONSTRAINT value_finite CHECK (abs(value) <= 1.7976931348623157e308),
    PRIMARY KEY (subgroup_id, position)
) STRICT, WITHOUT ROWID;

CREATE TABLE counted_key (
    characteristic_id INTEGER NOT NULL REFERENCES characteristic (characteristic_id),
    value_key INTEGER NOT NULL
        CONSTRAINT counted_key_range CHECK (value_key BETWEEN -2147483648 AND 2147483647),
    PRIMARY KEY (characteristic_id, value_key)
) STRICT, WITHOUT ROWID;
)sql";

// Version 2: what a characteristic's interval keys count when they are
// time-based, whole units of `key_unit` since `key_origin` (UTC); both NULL
// when the keys are not time-based, as in every store of version 1.
constexpr const char *version_2_step_sql = R"sql(
ALTER TABLE characteristic ADD COLUMN key_unit TEXT
    CONSTRAINT key_unit_known CHECK (key_unit IN ('second', 'minute', 'hour', 'day'));
ALTER TABLE characteristic ADD COLUMN key_origin TEXT
    CONSTRAINT key_origin_is_yyyy_mm_ddThh_mm_ss
        CHECK (key_origin IS strftime('%Y-%m-%dT%H:%M:%S', julianday(key_origin)))
    CONSTRAINT key_origin_given_with_key_unit CHECK ((key_origin IS NULL) = (key_unit IS NULL));
)sql";

// Version 3: each subgroup carries the number of its values, and the index
// in selection order holds every column that a selection reads of a
// subgroup; stored_value_key lists the value keys that occur among each
// characteristic's values. The import keeps both. A selection then knows its
// size, and whether its keys fit in the trend library's key table, before it
// reads a value, and reads its subgroups from the index alone.
constexpr const char *version_3_step_sql = R"sql(
ALTER TABLE subgroup ADD COLUMN value_count INTEGER NOT NULL DEFAULT 0
    CONSTRAINT value_count_range CHECK (value_count BETWEEN 0 AND 2147483647);
UPDATE subgroup SET value_count =
    (SELECT count(*) FROM value WHERE value.subgroup_id = subgroup.subgroup_id);
DROP INDEX subgroup_in_selection_order;
CREATE INDEX subgroup_in_selection_order
    ON subgroup (characteristic_id, interval_key, recorded_at, subgroup_id,
                 definition_key, stored_count, value_count);
CREATE TABLE stored_value_key (
    characteristic_id INTEGER NOT NULL REFERENCES characteristic (characteristic_id),
    value_key INTEGER NOT NULL,
    PRIMARY KEY (characteristic_id, value_key)
) STRICT, WITHOUT ROWID;
INSERT INTO stored_value_key
    SELECT DISTINCT s.characteristic_id, v.value_key
    FROM value v JOIN subgroup s ON s.subgroup_id = v.subgroup_id;
)sql";

// Version 4: the import log and the history of each characteristic's
// settings. An import records what it read (the SHA-256 of the input's
// bytes, its name, rows, the time span of its subgroups, when, and the
// period of its subgroups when it grouped rows by one) and, per
// characteristic, the range of subgroup ids it added. A limit setting holds
// a characteristic's unit, limits and target from `effective_from` on (NULL:
// from its first subgroup on); the characteristic's own columns hold the
// latest setting, which is what its records carry. A store of version 3
// gets one setting from the start for each characteristic, of unknown date.
constexpr const char *version_4_step_sql = R"sql(
CREATE TABLE import_log (
    import_id INTEGER PRIMARY KEY
        CONSTRAINT import_id_range CHECK (import_id BETWEEN 1 AND 2147483647),
    digest TEXT NOT NULL
        CONSTRAINT digest_is_sha256_hex CHECK (length(digest) = 64 AND digest NOT GLOB '*[^0-9a-f]*'),
    source_name TEXT NOT NULL
        CONSTRAINT source_name_of_at_most_255_bytes CHECK (length(CAST(source_name AS BLOB)) <= 255),
    rows_read INTEGER NOT NULL CONSTRAINT rows_read_not_negative CHECK (rows_read >= 0),
    first_time TEXT
        CONSTRAINT first_time_is_yyyy_mm_ddThh_mm_ss
        CHECK (first_time IS strftime('%Y-%m-%dT%H:%M:%S', julianday(first_time))),
    last_time TEXT
        CONSTRAINT last_time_is_yyyy_mm_ddThh_mm_ss
        CHECK (last_time IS strftime('%Y-%m-%dT%H:%M:%S', julianday(last_time))),
    imported_at TEXT NOT NULL
        CONSTRAINT imported_at_is_yyyy_mm_ddThh_mm_ss
        CHECK (imported_at IS strftime('%Y-%m-%dT%H:%M:%S', julianday(imported_at))),
    subgroup_seconds INTEGER
        CONSTRAINT subgroup_seconds_range CHECK (subgroup_seconds BETWEEN 1 AND 2147483647),
    subgroup_origin TEXT
        CONSTRAINT subgroup_origin_is_yyyy_mm_ddThh_mm_ss
        CHECK (subgroup_origin IS strftime('%Y-%m-%dT%H:%M:%S', julianday(subgroup_origin)))
        CONSTRAINT subgroup_origin_given_with_seconds
        CHECK ((subgroup_origin IS NULL) = (subgroup_seconds IS NULL))
) STRICT;
CREATE INDEX import_log_by_digest ON import_log (digest);

CREATE TABLE import_characteristic (
    import_id INTEGER NOT NULL REFERENCES import_log (import_id),
    characteristic_id INTEGER NOT NULL REFERENCES characteristic (characteristic_id),
    subgroups INTEGER NOT NULL CONSTRAINT subgroups_not_negative CHECK (subgroups >= 0),
    value_total INTEGER NOT NULL CONSTRAINT value_total_not_negative CHECK (value_total >= 0),
    first_subgroup_id INTEGER,
    last_subgroup_id INTEGER,
    CONSTRAINT subgroup_ids_in_order CHECK (first_subgroup_id <= last_subgroup_id),
    PRIMARY KEY (import_id, characteristic_id)
) STRICT, WITHOUT ROWID;

CREATE TABLE limit_setting (
    setting_id INTEGER PRIMARY KEY
        CONSTRAINT setting_id_range CHECK (setting_id BETWEEN 1 AND 2147483647),
    characteristic_id INTEGER NOT NULL REFERENCES characteristic (characteristic_id),
    effective_from TEXT
        CONSTRAINT effective_from_is_yyyy_mm_ddThh_mm_ss
        CHECK (effective_from IS strftime('%Y-%m-%dT%H:%M:%S', julianday(effective_from))),
    unit TEXT NOT NULL DEFAULT ''
        CONSTRAINT setting_unit_of_at_most_31_bytes CHECK (length(CAST(unit AS BLOB)) <= 31),
    upper_limit REAL CONSTRAINT setting_upper_limit_finite CHECK (abs(upper_limit) <= 1.7976931348623157e308),
    lower_limit REAL CONSTRAINT setting_lower_limit_finite CHECK (abs(lower_limit) <= 1.7976931348623157e308),
    target REAL CONSTRAINT setting_target_finite CHECK (abs(target) <= 1.7976931348623157e308),
    set_at TEXT
        CONSTRAINT set_at_is_yyyy_mm_ddThh_mm_ss
        CHECK (set_at IS strftime('%Y-%m-%dT%H:%M:%S', julianday(set_at))),
    CONSTRAINT setting_lower_limit_not_above_upper_limit CHECK (lower_limit <= upper_limit),
    CONSTRAINT setting_target_within_limits CHECK (target >= lower_limit AND target <= upper_limit)
) STRICT;
CREATE INDEX limit_setting_in_force_order
    ON limit_setting (characteristic_id, effective_from, setting_id);
INSERT INTO limit_setting (characteristic_id, effective_from, unit, upper_limit, lower_limit, target)
    SELECT characteristic_id, NULL, unit, upper_limit, lower_limit, target FROM characteristic
    ORDER BY characteristic_id;
)sql";

// Version 5: control limits kept with a characteristic. Each row holds the
// centre and sigma of one chart (by its name on the command line) of one
// trend statistic, computed from a baseline whose first and last times
// (NULL when its elements had none) and number of elements it records, and
// holds for the trends of that chart from `effective_from` on (NULL: from
// the start) until later limits of the same chart replace them.
constexpr const char *version_5_step_sql = R"sql(
CREATE TABLE chart_limits (
    limits_id INTEGER PRIMARY KEY
        CONSTRAINT limits_id_range CHECK (limits_id BETWEEN 1 AND 2147483647),
    characteristic_id INTEGER NOT NULL REFERENCES characteristic (characteristic_id),
    chart TEXT NOT NULL
        CONSTRAINT chart_known CHECK (chart IN ('own', 'xbar-r', 'xbar-s', 'i-mr', 'p', 'np', 'c', 'u')),
    statistic_code INTEGER NOT NULL
        CONSTRAINT statistic_code_range CHECK (statistic_code BETWEEN 0 AND 2147483647),
    centre REAL NOT NULL CONSTRAINT centre_finite CHECK (abs(centre) <= 1.7976931348623157e308),
    sigma REAL NOT NULL
        CONSTRAINT sigma_finite_not_negative CHECK (sigma >= 0 AND sigma <= 1.7976931348623157e308),
    baseline_from TEXT
        CONSTRAINT baseline_from_is_yyyy_mm_ddThh_mm_ss
        CHECK (baseline_from IS strftime('%Y-%m-%dT%H:%M:%S', julianday(baseline_from))),
    baseline_to TEXT
        CONSTRAINT baseline_to_is_yyyy_mm_ddThh_mm_ss
        CHECK (baseline_to IS strftime('%Y-%m-%dT%H:%M:%S', julianday(baseline_to))),
    baseline_elements INTEGER NOT NULL
        CONSTRAINT baseline_elements_range CHECK (baseline_elements BETWEEN 1 AND 2147483647),
    effective_from TEXT
        CONSTRAINT limits_effective_from_is_yyyy_mm_ddThh_mm_ss
        CHECK (effective_from IS strftime('%Y-%m-%dT%H:%M:%S', julianday(effective_from))),
    set_at TEXT NOT NULL
        CONSTRAINT limits_set_at_is_yyyy_mm_ddThh_mm_ss
        CHECK (set_at IS strftime('%Y-%m-%dT%H:%M:%S', julianday(set_at)))
) STRICT;
CREATE INDEX chart_limits_in_force_order
    ON chart_limits (characteristic_id, chart, statistic_code, effective_from, limits_id);
)sql";

// Version 6: the inspection size of a subgroup, for the c and u charts of
// counts of defects: the units, area or length inspected (a positive finite
// number, fractional too). A subgroup without a row has none given, as every
// subgroup of an older store.
constexpr const char *version_6_step_sql = R"sql(
CREATE TABLE inspection_size (
    subgroup_id INTEGER PRIMARY KEY REFERENCES subgroup (subgroup_id),
    inspection_size REAL NOT NULL
        CONSTRAINT inspection_size_positive_finite
        CHECK (inspection_size > 0 AND inspection_size <= 1.7976931348623157e308)
) STRICT;
)sql";

// The steps from each version to the next: schema_steps[v - 1] makes version
// v + 1 of version v.
constexpr const char *schema_steps[] = {version_2_step_sql, version_3_step_sql, version_4_step_sql,
                                        version_5_step_sql, version_6_step_sql};
static_assert(std::size(schema_steps) == store_schema_version - 1);

// A store of an older version opened for reading only cannot be migrated;
// temporary views (temporary objects live outside the file) give it the
// columns of the later versions: read_views[v - 1] those that version v + 1
// added, not set or computed.
constexpr const char *read_views[] = {
    R"sql(
CREATE TEMP VIEW characteristic AS
    SELECT *, NULL AS key_unit, NULL AS key_origin FROM main.characteristic;
)sql",
    R"sql(
CREATE TEMP VIEW subgroup AS
    SELECT s.*, (SELECT count(*) FROM main.value v WHERE v.subgroup_id = s.subgroup_id)
                AS value_count
    FROM main.subgroup s;
CREATE TEMP VIEW stored_value_key AS
    SELECT DISTINCT s.characteristic_id, v.value_key
    FROM main.value v JOIN main.subgroup s ON s.subgroup_id = v.subgroup_id;
)sql",
    R"sql(
CREATE TEMP TABLE import_log (
    import_id INTEGER PRIMARY KEY, digest TEXT, source_name TEXT, rows_read INTEGER,
    first_time TEXT, last_time TEXT, imported_at TEXT, subgroup_seconds INTEGER,
    subgroup_origin TEXT);
CREATE TEMP TABLE import_characteristic (
    import_id INTEGER, characteristic_id INTEGER, subgroups INTEGER, value_total INTEGER,
    first_subgroup_id INTEGER, last_subgroup_id INTEGER);
CREATE TEMP VIEW limit_setting AS
    SELECT characteristic_id AS setting_id, characteristic_id, NULL AS effective_from, unit,
           upper_limit, lower_limit, target, NULL AS set_at
    FROM characteristic;
)sql",
    R"sql(
CREATE TEMP TABLE chart_limits (
    limits_id INTEGER PRIMARY KEY, characteristic_id INTEGER, chart TEXT, statistic_code INTEGER,
    centre REAL, sigma REAL, baseline_from TEXT, baseline_to TEXT, baseline_elements INTEGER,
    effective_from TEXT, set_at TEXT);
)sql",
    R"sql(
CREATE TEMP TABLE inspection_size (subgroup_id INTEGER PRIMARY KEY, inspection_size REAL);
)sql"};
static_assert(std::size(read_views) == std::size(schema_steps));

int64_t pragma_value(sqlite3 *db, const char *sql)
{
    Statement pragma(db, sql);
    return pragma.step() ? pragma.integer(0) : 0;
}

void set_schema_version(sqlite3 *db, int64_t version)
{
    execute(db, ("PRAGMA user_version = " + std::to_string(version)).c_str());
}

// Runs the steps from `version` on, inside the caller's write transaction.
void run_schema_steps(sqlite3 *db, int64_t version)
{
    for (; version < store_schema_version; ++version) {
        execute(db, schema_steps[version - 1]);
    }
    set_schema_version(db, store_schema_version);
}

// The schema of the current version, in a new store.
void create_schema(sqlite3 *db)
{
    execute(db, version_1_schema_sql);
    execute(db, ("PRAGMA application_id = " + std::to_string(store_application_id)).c_str());
    run_schema_steps(db, 1);
}

} // namespace

StoreIdentity read_identity(sqlite3 *db, const std::string &path)
{
    try {
        return {pragma_value(db, "PRAGMA application_id"), pragma_value(db, "PRAGMA user_version"),
                pragma_value(db, "SELECT count(*) FROM sqlite_schema")};
    } catch (const StoreError &failure) {
        if (failure.kind() == StoreErrorKind::not_a_database) {
            throw StoreError(quoted(path) + " is not a SQLite database", failure.kind());
        }
        throw StoreError("cannot read store " + quoted(path) + ": " + failure.what(),
                         failure.kind());
    }
}

bool is_empty(const StoreIdentity &identity)
{
    return identity.schema_objects == 0 && identity.application_id == 0 &&
           identity.schema_version == 0;
}

void check_identity(const StoreIdentity &identity, const std::string &path)
{
    if (is_empty(identity)) {
        throw StoreError(quoted(path) + " is an empty database, not a process store");
    }
    if (identity.application_id != store_application_id) {
        throw StoreError(quoted(path) + " is a SQLite database but not a process store");
    }
    if (identity.schema_version < 1 || identity.schema_version > store_schema_version) {
        throw StoreError("store " + quoted(path) + " has schema version " +
                         std::to_string(identity.schema_version) +
                         "; this library reads versions 1 to " +
                         std::to_string(store_schema_version));
    }
}

void add_read_views(sqlite3 *db, int64_t version)
{
    for (; version < store_schema_version; ++version) {
        execute(db, read_views[version - 1]);
    }
}

void prepare_store_for_import(sqlite3 *db, const std::string &path)
{
    const StoreIdentity identity = read_identity(db, path);
    if (is_empty(identity)) {
        create_schema(db);
    } else {
        check_identity(identity, path);
        bring_schema_up_to_date(db, path);
    }
}

void bring_schema_up_to_date(sqlite3 *db, const std::string &path)
{
    const int64_t version = pragma_value(db, "PRAGMA user_version");
    if (version >= store_schema_version) {
        return;
    }
    try {
        run_schema_steps(db, version);
    } catch (const StoreError &failure) {
        throw StoreError("cannot migrate store " + quoted(path) + " from schema version " +
                             std::to_string(version) + " to " +
                             std::to_string(store_schema_version) + ": " + failure.what(),
                         failure.kind());
    }
}

void migrate_store(sqlite3 *db, const std::string &path)
{
    Transaction migration(db, "BEGIN IMMEDIATE");
    bring_schema_up_to_date(db, path);
    migration.commit();
}

} // namespace zep_store
