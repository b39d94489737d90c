/*
 * Reads and writes the rows that record what each import added and which limits held when. Every
 * function works on the caller's connection and opens no transaction of its own, so functions that
 * run several statements are atomic only inside the caller's. The writers number new rows
 * themselves, one above the highest id in the table, and return that number. Optional time stamps
 * travel as empty strings in the row structs and as NULL in the tables. The SQL names its tables
 * without a schema prefix, so that in an older store opened for reading only it finds the
 * temporary views and tables of the same names.
 */
#include "store_history.h"

#include <limits>

namespace zep_store {

namespace {

// The log's rows with their parts summed; `where` selects them.
constexpr const char *import_columns = R"sql(
    SELECT l.import_id, l.digest, l.source_name, l.rows_read, l.first_time, l.last_time,
           l.imported_at, l.subgroup_seconds, l.subgroup_origin,
           (SELECT group_concat(name, ', ') FROM
               (SELECT c.name FROM import_characteristic p
                JOIN characteristic c ON c.characteristic_id = p.characteristic_id
                WHERE p.import_id = l.import_id ORDER BY c.characteristic_id)),
           (SELECT total(subgroups) FROM import_characteristic p WHERE p.import_id = l.import_id),
           (SELECT total(value_total) FROM import_characteristic p WHERE p.import_id = l.import_id)
    FROM import_log l )sql";

// Columns are taken by position, so the order here must follow the SELECT list of import_columns.
// The last two come from SQL total(), which gives a floating-point 0.0 rather than NULL for an
// import without parts; hence real() and the cast back to an integer.
ImportLogRow import_of(const Statement &query)
{
    return {query.int32(0, "import id"),
            query.text(1),
            query.text(2),
            query.integer(3),
            query.text(4),
            query.text(5),
            query.text(6),
            query.integer(7),
            query.text(8),
            query.text(9),
            static_cast<int64_t>(query.real(10)),
            static_cast<int64_t>(query.real(11))};
}

constexpr const char *setting_columns = R"sql(
    SELECT setting_id, characteristic_id, effective_from, unit, upper_limit, lower_limit, target,
           set_at
    FROM limit_setting )sql";

// Positions follow setting_columns. The limits and target may be NULL in the table, and
// optional_real keeps an absent one apart from a limit of 0.
LimitSettingRow setting_of(const Statement &query)
{
    return {query.int32(0, "setting id"),
            query.int32(1, "characteristic id"),
            query.text(2),
            query.text(3),
            query.optional_real(4),
            query.optional_real(5),
            query.optional_real(6),
            query.text(7)};
}

// Binds `text` as parameter `index`, NULL when it is "".
void bind_text_or_null(Statement &statement, int index, std::string_view text)
{
    // A parameter that was never bound is NULL in SQLite. Binding "" instead would break the time
    // stamp CHECKs of the schema, which accept NULL but no empty text.
    if (!text.empty()) {
        statement.bind(index, text);
    }
}

// Must run before the next insert into a rowid table on this connection, which would replace the
// value. An id of 2147483647 is returned as it is; a larger one would give 0, which is no valid
// id.
int32_t last_row_id(sqlite3 *db)
{
    const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
    return id > std::numeric_limits<int32_t>::max() ? 0 : static_cast<int32_t>(id);
}

} // namespace

std::vector<ImportLogRow> read_imports(sqlite3 *db)
{
    Statement query(db, (std::string(import_columns) + "ORDER BY l.import_id").c_str());
    std::vector<ImportLogRow> rows;
    while (query.step()) {
        rows.push_back(import_of(query));
    }
    return rows;
}

// The digest column is indexed but not unique, so several imports may share one; the lowest import
// id, the first of them, is returned.
std::optional<ImportLogRow> read_import_with_digest(sqlite3 *db, std::string_view digest)
{
    Statement query(
        db,
        (std::string(import_columns) + "WHERE l.digest = ?1 ORDER BY l.import_id LIMIT 1").c_str());
    query.bind(1, digest);
    if (!query.step()) {
        return std::nullopt;
    }
    return import_of(query);
}

// The log row goes in first because the parts refer to its id. Into an empty log that id is
// coalesce(NULL, 0) + 1 = 1; after a highest id of 6 it is 7.
int32_t write_import(sqlite3 *db, const ImportLogRow &row, const std::vector<ImportedPart> &parts)
{
    Statement log(db, R"sql(
        INSERT INTO import_log (import_id, digest, source_name, rows_read, first_time, last_time,
                                imported_at, subgroup_seconds, subgroup_origin)
        VALUES ((SELECT coalesce(max(import_id), 0) + 1 FROM import_log),
                ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8))sql");
    log.bind(1, row.digest).bind(2, row.source_name).bind(3, row.rows_read);
    bind_text_or_null(log, 4, row.first_time);
    bind_text_or_null(log, 5, row.last_time);
    log.bind(6, row.imported_at);
    // Both columns are bound or both stay NULL, as the schema demands; 0 seconds would also fail
    // its range, which starts at 1.
    if (row.subgroup_seconds > 0) {
        log.bind(7, row.subgroup_seconds).bind(8, row.subgroup_origin);
    }
    log.run();
    const int32_t id = last_row_id(db);
    Statement part(db, R"sql(
        INSERT INTO import_characteristic (import_id, characteristic_id, subgroups, value_total,
                                           first_subgroup_id, last_subgroup_id)
        VALUES (?1, ?2, ?3, ?4, ?5, ?6))sql");
    // One prepared statement serves all parts. A part without subgroups has no id range, so its
    // two id parameters are not bound, which relies on run() keeping no bindings from the part
    // before.
    for (const ImportedPart &p : parts) {
        part.bind(1, int64_t{id}).bind(2, int64_t{p.characteristic_id}).bind(3, p.subgroups);
        part.bind(4, p.values);
        if (p.subgroups > 0) {
            part.bind(5, p.first_subgroup_id).bind(6, p.last_subgroup_id);
        }
        part.run();
    }
    return id;
}

// Characteristic ids start at 1, so ?1 = 0 matches no real one and switches the filter off.
std::vector<LimitSettingRow> read_limit_settings(sqlite3 *db, int32_t id)
{
    Statement query(db, (std::string(setting_columns) +
                         "WHERE ?1 = 0 OR characteristic_id = ?1 "
                         "ORDER BY characteristic_id, effective_from, setting_id")
                            .c_str());
    query.bind(1, int64_t{id});
    std::vector<LimitSettingRow> rows;
    while (query.step()) {
        rows.push_back(setting_of(query));
    }
    return rows;
}

// Time stamps of the form yyyy-mm-ddThh:mm:ss sort as text in order of time. With settings from
// NULL, 2024-01-01T00:00:00 and 2024-06-01T00:00:00, an `at` of 2024-03-01T00:00:00 gives the
// January one. An empty `at` binds NULL, which leaves only settings that hold from the start. Of
// two with the same start, the higher setting id wins.
std::optional<LimitSettingRow> read_setting_in_force(sqlite3 *db, int32_t id, std::string_view at)
{
    // NULL (from the start) sorts before every time stamp.
    Statement query(db, (std::string(setting_columns) +
                         "WHERE characteristic_id = ?1 AND (effective_from IS NULL OR "
                         "(?2 IS NOT NULL AND effective_from <= ?2)) "
                         "ORDER BY effective_from DESC, setting_id DESC LIMIT 1")
                            .c_str());
    query.bind(1, int64_t{id});
    bind_text_or_null(query, 2, at);
    if (!query.step()) {
        return std::nullopt;
    }
    return setting_of(query);
}

// Latest means the latest `effective_from`, not the last one written: adding a setting from
// January when one from June exists leaves the characteristic's columns at June's values. The
// insert must come before the update, which reads the table again and would otherwise miss the new
// row.
int32_t write_limit_setting(sqlite3 *db, const LimitSettingRow &row)
{
    Statement insert(db, R"sql(
        INSERT INTO limit_setting (setting_id, characteristic_id, effective_from, unit,
                                   upper_limit, lower_limit, target, set_at)
        VALUES ((SELECT coalesce(max(setting_id), 0) + 1 FROM limit_setting),
                ?1, ?2, ?3, ?4, ?5, ?6, ?7))sql");
    insert.bind(1, int64_t{row.characteristic_id});
    bind_text_or_null(insert, 2, row.effective_from);
    insert.bind(3, row.unit).bind(4, row.upper_limit).bind(5, row.lower_limit).bind(6, row.target);
    bind_text_or_null(insert, 7, row.set_at);
    insert.run();
    const int32_t id = last_row_id(db);
    // The characteristic's columns hold its latest setting.
    Statement latest(db, R"sql(
        UPDATE characteristic SET (unit, upper_limit, lower_limit, target) =
            (SELECT unit, upper_limit, lower_limit, target FROM limit_setting s
             WHERE s.characteristic_id = ?1
             ORDER BY effective_from DESC, setting_id DESC LIMIT 1)
        WHERE characteristic_id = ?1)sql");
    latest.bind(1, int64_t{row.characteristic_id});
    latest.run();
    return id;
}

// Only imports that grouped rows by a period and added subgroups to this characteristic count; the
// others have NULL in the columns tested.
std::vector<SubgroupPeriod> read_subgroup_periods(sqlite3 *db, int32_t id)
{
    Statement query(db, R"sql(
        SELECT p.first_subgroup_id, p.last_subgroup_id, l.subgroup_seconds, l.subgroup_origin
        FROM import_characteristic p JOIN import_log l ON l.import_id = p.import_id
        WHERE p.characteristic_id = ?1 AND l.subgroup_seconds IS NOT NULL
              AND p.first_subgroup_id IS NOT NULL
        ORDER BY p.first_subgroup_id)sql");
    query.bind(1, int64_t{id});
    std::vector<SubgroupPeriod> periods;
    while (query.step()) {
        periods.push_back({query.integer(0), query.integer(1), query.integer(2), query.text(3)});
    }
    return periods;
}

std::vector<ChartLimitsRow> read_chart_limits(sqlite3 *db, int32_t id)
{
    Statement query(db, R"sql(
        SELECT limits_id, characteristic_id, chart, statistic_code, centre, sigma, baseline_from,
               baseline_to, baseline_elements, effective_from, set_at
        FROM chart_limits WHERE ?1 = 0 OR characteristic_id = ?1
        ORDER BY characteristic_id, chart, statistic_code, effective_from, limits_id)sql");
    query.bind(1, int64_t{id});
    std::vector<ChartLimitsRow> rows;
    while (query.step()) {
        rows.push_back({query.int32(0, "limits id"), query.int32(1, "characteristic id"),
                        query.text(2), query.int32(3, "statistic code"), query.real(4),
                        query.real(5), query.text(6), query.text(7), query.integer(8),
                        query.text(9), query.text(10)});
    }
    return rows;
}

// Earlier limits of the same chart stay in the table as history; nothing is updated or removed.
int32_t write_chart_limits(sqlite3 *db, const ChartLimitsRow &row)
{
    Statement insert(db, R"sql(
        INSERT INTO chart_limits (limits_id, characteristic_id, chart, statistic_code, centre,
                                  sigma, baseline_from, baseline_to, baseline_elements,
                                  effective_from, set_at)
        VALUES ((SELECT coalesce(max(limits_id), 0) + 1 FROM chart_limits),
                ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10))sql");
    insert.bind(1, int64_t{row.characteristic_id}).bind(2, row.chart);
    insert.bind(3, int64_t{row.statistic_code}).bind(4, row.centre).bind(5, row.sigma);
    bind_text_or_null(insert, 6, row.baseline_from);
    bind_text_or_null(insert, 7, row.baseline_to);
    insert.bind(8, row.baseline_elements);
    bind_text_or_null(insert, 9, row.effective_from);
    insert.bind(10, row.set_at);
    insert.run();
    return last_row_id(db);
}

std::vector<ImportedPart> read_import_parts(sqlite3 *db, int32_t id)
{
    Statement query(db, R"sql(
        SELECT characteristic_id, subgroups, value_total, first_subgroup_id, last_subgroup_id
        FROM import_characteristic WHERE import_id = ?1 ORDER BY characteristic_id)sql");
    query.bind(1, int64_t{id});
    std::vector<ImportedPart> parts;
    while (query.step()) {
        parts.push_back({query.int32(0, "characteristic id"), query.integer(1), query.integer(2),
                         query.integer(3), query.integer(4)});
    }
    return parts;
}

// The rows keep their own setting ids, so the old ones are deleted first to free those ids, and no
// id may belong to another characteristic's setting. Each row is stored under `id`, whatever
// characteristic it names. Unlike write_limit_setting, this does not touch the characteristic's
// own columns, and an empty `rows` leaves it without any setting.
void replace_limit_settings(sqlite3 *db, int32_t id, const std::vector<LimitSettingRow> &rows)
{
    Statement drop(db, "DELETE FROM limit_setting WHERE characteristic_id = ?1");
    drop.bind(1, int64_t{id});
    drop.run();
    Statement insert(db, R"sql(
        INSERT INTO limit_setting (setting_id, characteristic_id, effective_from, unit,
                                   upper_limit, lower_limit, target, set_at)
        VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8))sql");
    for (const LimitSettingRow &row : rows) {
        insert.bind(1, int64_t{row.id}).bind(2, int64_t{id});
        bind_text_or_null(insert, 3, row.effective_from);
        insert.bind(4, row.unit).bind(5, row.upper_limit).bind(6, row.lower_limit);
        insert.bind(7, row.target);
        bind_text_or_null(insert, 8, row.set_at);
        insert.run();
    }
}

} // namespace zep_store
