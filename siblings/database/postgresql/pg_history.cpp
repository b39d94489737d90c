/*
 * Keeps the import log, the limit settings and the chart limits of a store and reads them back.
 * Readers run a SELECT, some by adding their own ending to a shared column list, and copy the
 * result into rows by column number, so a SELECT and the code that reads it must change together.
 * A new id is the table's highest plus one, taken inside the INSERT itself, so two writers must
 * not run at once. Writes go through query_or_undo and so need the caller's open transaction; a
 * failed statement undoes only itself, not those before it.
 */
#include "pg_history.h"

#include <string>

namespace zep_store {

namespace {

// The log's rows with their parts summed; the query's end selects them.
constexpr const char *import_columns = R"sql(
    SELECT l.import_id, l.digest, l.source_name, l.rows_read, l.first_time, l.last_time,
           l.imported_at, l.subgroup_seconds, l.subgroup_origin,
           (SELECT string_agg(c.name, ', ' ORDER BY c.characteristic_id)
            FROM import_characteristic p
            JOIN characteristic c ON c.characteristic_id = p.characteristic_id
            WHERE p.import_id = l.import_id),
           (SELECT coalesce(sum(subgroups), 0)::bigint FROM import_characteristic p
            WHERE p.import_id = l.import_id),
           (SELECT coalesce(sum(value_total), 0)::bigint FROM import_characteristic p
            WHERE p.import_id = l.import_id)
    FROM import_log l )sql";

// Column numbers follow import_columns. Its two sums are cast to bigint because a sum over bigint
// would come back as numeric, which `integer` does not decode.
std::vector<ImportLogRow> imports_of(const Result &found)
{
    std::vector<ImportLogRow> rows;
    for (int i = 0; i < found.rows(); ++i) {
        // An import written without a subgroup length has NULL in column 7, which reads as 0;
        // write_import turns that 0 back into NULL.
        rows.push_back({static_cast<int32_t>(found.integer(i, 0)), std::string(found.text(i, 1)),
                        std::string(found.text(i, 2)), found.integer(i, 3),
                        std::string(found.text(i, 4)), std::string(found.text(i, 5)),
                        std::string(found.text(i, 6)), found.integer(i, 7),
                        std::string(found.text(i, 8)), std::string(found.text(i, 9)),
                        found.integer(i, 10), found.integer(i, 11)});
    }
    return rows;
}

// settings_of reads these columns by position; the callers add only what follows FROM.
constexpr const char *setting_columns = R"sql(
    SELECT setting_id, characteristic_id, effective_from, unit, upper_limit, lower_limit, target,
           set_at
    FROM limit_setting )sql";

std::vector<LimitSettingRow> settings_of(const Result &found)
{
    std::vector<LimitSettingRow> rows;
    for (int i = 0; i < found.rows(); ++i) {
        // The two limits and the target stay optional, so that an absent limit is not mistaken for
        // a limit of 0.
        rows.push_back({static_cast<int32_t>(found.integer(i, 0)),
                        static_cast<int32_t>(found.integer(i, 1)), std::string(found.text(i, 2)),
                        std::string(found.text(i, 3)), found.optional_real(i, 4),
                        found.optional_real(i, 5), found.optional_real(i, 6),
                        std::string(found.text(i, 7))});
    }
    return rows;
}

// "" as NULL.
std::optional<std::string_view> text_or_null(std::string_view text)
{
    // The queries tell "no time" by IS NULL and by where NULLs sort; an empty text would instead
    // be compared and sorted like any other time.
    return text.empty() ? std::nullopt : std::optional(text);
}

} // namespace

std::vector<ImportLogRow> read_imports(Connection &connection)
{
    // The joined SQL is a temporary that lives until the end of this full expression, so its
    // c_str() is still valid while query runs.
    return imports_of(
        connection.query((std::string(import_columns) + "ORDER BY l.import_id").c_str()));
}

// When several imports share a digest, the one with the lowest id is returned.
std::optional<ImportLogRow> read_import_with_digest(Connection &connection, std::string_view digest)
{
    std::vector<ImportLogRow> rows = imports_of(connection.query(
        (std::string(import_columns) + "WHERE l.digest = $1 ORDER BY l.import_id LIMIT 1").c_str(),
        Parameters().add(digest)));
    if (rows.empty()) {
        return std::nullopt;
    }
    return std::move(rows.front());
}

// Writes the log row first, because the parts need the id that it is given, and returns that id;
// an id already in `row` is not used. Each INSERT has a savepoint of its own: if the third part
// fails, the log row and two parts are still in the transaction, and the caller must roll back to
// be rid of them.
int32_t write_import(Connection &connection, const ImportLogRow &row,
                     const std::vector<ImportedPart> &parts)
{
    // The order of the adds is the numbering of the parameters: the digest is $1, the origin $8.
    // The import id is not among them, since the INSERT works it out.
    Parameters log;
    log.add(std::string_view(row.digest))
        .add(std::string_view(row.source_name))
        .add(row.rows_read)
        .add(text_or_null(row.first_time))
        .add(text_or_null(row.last_time))
        .add(std::string_view(row.imported_at));
    // Length and origin are stored together or not at all; read_subgroup_periods recognises an
    // import without subgroup periods by its NULL length.
    if (row.subgroup_seconds > 0) {
        log.add(row.subgroup_seconds).add(std::string_view(row.subgroup_origin));
    } else {
        log.add_null().add_null();
    }
    // With a highest id of 7 the new row gets 8; in an empty table max is NULL, coalesce makes it
    // 0, and the first id is 1.
    const Result id = connection.query_or_undo(R"sql(
        INSERT INTO import_log (import_id, digest, source_name, rows_read, first_time, last_time,
                                imported_at, subgroup_seconds, subgroup_origin)
        VALUES ((SELECT coalesce(max(import_id), 0) + 1 FROM import_log),
                $1, $2, $3, $4, $5, $6, $7, $8)
        RETURNING import_id)sql",
                                               log);
    const int64_t import_id = id.integer(0, 0);
    for (const ImportedPart &p : parts) {
        Parameters part;
        part.add(import_id).add(int64_t{p.characteristic_id}).add(p.subgroups).add(p.values);
        // A part without subgroups has no first or last id. The NULLs keep it out of
        // read_subgroup_periods, and read_import_parts reads them back as 0.
        if (p.subgroups > 0) {
            part.add(p.first_subgroup_id).add(p.last_subgroup_id);
        } else {
            part.add_null().add_null();
        }
        connection.query_or_undo(R"sql(
            INSERT INTO import_characteristic (import_id, characteristic_id, subgroups, value_total,
                                               first_subgroup_id, last_subgroup_id)
            VALUES ($1, $2, $3, $4, $5, $6))sql",
                                 part);
    }
    return static_cast<int32_t>(import_id);
}

// Within a characteristic, the setting that holds from the start comes first and the one that
// takes effect last comes at the end; of two with the same start, the later id follows. This is
// the reverse of the order by which read_setting_in_force picks its row.
std::vector<LimitSettingRow> read_limit_settings(Connection &connection, int32_t id)
{
    return settings_of(
        connection.query((std::string(setting_columns) +
                          "WHERE $1 = 0 OR characteristic_id = $1 "
                          "ORDER BY characteristic_id, effective_from NULLS FIRST, setting_id")
                             .c_str(),
                         Parameters().add(int64_t{id})));
}

// Finds the setting with the latest start not after `at`; an empty `at` leaves only settings
// without a start. With setting 1 from the start and settings 2 and 3 both from time B, a later
// `at` gives 3, the higher id, and an `at` before B gives 1. Starts are compared as text, so they
// must be written in one form whose text order is their time order.
std::optional<LimitSettingRow> read_setting_in_force(Connection &connection, int32_t id,
                                                     std::string_view at)
{
    // PostgreSQL puts NULLs first in a descending sort; without NULLS LAST, the setting from the
    // start would win over every dated one.
    std::vector<LimitSettingRow> rows = settings_of(
        connection.query((std::string(setting_columns) +
                          "WHERE characteristic_id = $1 AND (effective_from IS NULL OR "
                          "($2::text IS NOT NULL AND effective_from <= $2::text)) "
                          "ORDER BY effective_from DESC NULLS LAST, setting_id DESC LIMIT 1")
                             .c_str(),
                         Parameters().add(int64_t{id}).add(text_or_null(at))));
    if (rows.empty()) {
        return std::nullopt;
    }
    return std::move(rows.front());
}

// Adds a setting to the history, then copies the characteristic's columns from the history. The
// INSERT must come first so that the UPDATE can see the new row. The copy takes the setting with
// the latest start, not the one written last: a setting dated before an existing one changes the
// history but leaves the columns as they were. A start still in the future counts as well, since
// nothing compares it with the present.
int32_t write_limit_setting(Connection &connection, const LimitSettingRow &row)
{
    const Result id = connection.query_or_undo(R"sql(
        INSERT INTO limit_setting (setting_id, characteristic_id, effective_from, unit,
                                   upper_limit, lower_limit, target, set_at)
        VALUES ((SELECT coalesce(max(setting_id), 0) + 1 FROM limit_setting),
                $1, $2, $3, $4, $5, $6, $7)
        RETURNING setting_id)sql",
                                               Parameters()
                                                   .add(int64_t{row.characteristic_id})
                                                   .add(text_or_null(row.effective_from))
                                                   .add(std::string_view(row.unit))
                                                   .add(row.upper_limit)
                                                   .add(row.lower_limit)
                                                   .add(row.target)
                                                   .add(text_or_null(row.set_at)));
    // The characteristic's columns hold its latest setting.
    connection.query_or_undo(R"sql(
        UPDATE characteristic SET (unit, upper_limit, lower_limit, target) =
            (SELECT unit, upper_limit, lower_limit, target FROM limit_setting s
             WHERE s.characteristic_id = $1
             ORDER BY effective_from DESC NULLS LAST, setting_id DESC LIMIT 1)
        WHERE characteristic_id = $1)sql",
                             Parameters().add(int64_t{row.characteristic_id}));
    // `id` owns its result, so it can still be read after the UPDATE has run.
    return static_cast<int32_t>(id.integer(0, 0));
}

// Copies the limits from the characteristic's own row, which must therefore be written before this
// is called; for an unknown id the SELECT finds nothing and no setting is added. now() is the time
// at which the transaction began, so all first settings written in one transaction carry the same
// set_at.
void write_first_setting(Connection &connection, int32_t characteristic_id)
{
    connection.query_or_undo(R"sql(
        INSERT INTO limit_setting (setting_id, characteristic_id, effective_from, unit,
                                   upper_limit, lower_limit, target, set_at)
        SELECT (SELECT coalesce(max(setting_id), 0) + 1 FROM limit_setting), characteristic_id,
               NULL, unit, upper_limit, lower_limit, target,
               to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS')
        FROM characteristic WHERE characteristic_id = $1)sql",
                             Parameters().add(int64_t{characteristic_id}));
}

// Gives the id range of subgroups that each import added to the characteristic, with the length
// and origin of its periods, in order of first id. Imports without a length and parts without
// subgroups are left out, so the ranges need not cover every subgroup.
std::vector<SubgroupPeriod> read_subgroup_periods(Connection &connection, int32_t id)
{
    const Result found = connection.query(R"sql(
        SELECT p.first_subgroup_id, p.last_subgroup_id, l.subgroup_seconds, l.subgroup_origin
        FROM import_characteristic p JOIN import_log l ON l.import_id = p.import_id
        WHERE p.characteristic_id = $1 AND l.subgroup_seconds IS NOT NULL
              AND p.first_subgroup_id IS NOT NULL
        ORDER BY p.first_subgroup_id)sql",
                                          Parameters().add(int64_t{id}));
    std::vector<SubgroupPeriod> periods;
    for (int i = 0; i < found.rows(); ++i) {
        periods.push_back({found.integer(i, 0), found.integer(i, 1), found.integer(i, 2),
                           std::string(found.text(i, 3))});
    }
    return periods;
}

// Sorted so that the limits of one chart and statistic stand together, those without a start first
// and, for equal starts, the lower id first.
std::vector<ChartLimitsRow> read_chart_limits(Connection &connection, int32_t id)
{
    const Result found = connection.query(R"sql(
        SELECT limits_id, characteristic_id, chart, statistic_code, centre, sigma, baseline_from,
               baseline_to, baseline_elements, effective_from, set_at
        FROM chart_limits WHERE $1 = 0 OR characteristic_id = $1
        ORDER BY characteristic_id, chart, statistic_code, effective_from NULLS FIRST,
                 limits_id)sql",
                                          Parameters().add(int64_t{id}));
    std::vector<ChartLimitsRow> rows;
    for (int i = 0; i < found.rows(); ++i) {
        rows.push_back({static_cast<int32_t>(found.integer(i, 0)),
                        static_cast<int32_t>(found.integer(i, 1)), std::string(found.text(i, 2)),
                        static_cast<int32_t>(found.integer(i, 3)), found.real(i, 4),
                        found.real(i, 5), std::string(found.text(i, 6)),
                        std::string(found.text(i, 7)), found.integer(i, 8),
                        std::string(found.text(i, 9)), std::string(found.text(i, 10))});
    }
    return rows;
}

// Adds a row and never changes an earlier one, so older limits remain in the history. Returns the
// id taken here; one already in `row` is not used. Empty baseline ends and an empty start become
// NULL, while set_at is sent as it is.
int32_t write_chart_limits(Connection &connection, const ChartLimitsRow &row)
{
    const Result id = connection.query_or_undo(R"sql(
        INSERT INTO chart_limits (limits_id, characteristic_id, chart, statistic_code, centre,
                                  sigma, baseline_from, baseline_to, baseline_elements,
                                  effective_from, set_at)
        VALUES ((SELECT coalesce(max(limits_id), 0) + 1 FROM chart_limits),
                $1, $2, $3, $4, $5, $6, $7, $8, $9, $10)
        RETURNING limits_id)sql",
                                               Parameters()
                                                   .add(int64_t{row.characteristic_id})
                                                   .add(std::string_view(row.chart))
                                                   .add(int64_t{row.statistic_code})
                                                   .add(row.centre)
                                                   .add(row.sigma)
                                                   .add(text_or_null(row.baseline_from))
                                                   .add(text_or_null(row.baseline_to))
                                                   .add(row.baseline_elements)
                                                   .add(text_or_null(row.effective_from))
                                                   .add(std::string_view(row.set_at)));
    return static_cast<int32_t>(id.integer(0, 0));
}

// One entry for each characteristic the import touched, in the form that write_import takes.
std::vector<ImportedPart> read_import_parts(Connection &connection, int32_t id)
{
    const Result found = connection.query(R"sql(
        SELECT characteristic_id, subgroups, value_total, first_subgroup_id, last_subgroup_id
        FROM import_characteristic WHERE import_id = $1 ORDER BY characteristic_id)sql",
                                          Parameters().add(int64_t{id}));
    std::vector<ImportedPart> parts;
    for (int i = 0; i < found.rows(); ++i) {
        parts.push_back({static_cast<int32_t>(found.integer(i, 0)), found.integer(i, 1),
                         found.integer(i, 2), found.integer(i, 3), found.integer(i, 4)});
    }
    return parts;
}

// Puts `rows` in place of the characteristic's whole history; with no rows, none is left. Unlike
// write_limit_setting it keeps the id each row brings and does not touch the limits in the
// characteristic's own row.
void replace_limit_settings(Connection &connection, int32_t id,
                            const std::vector<LimitSettingRow> &rows)
{
    // The old rows go first, since the new ones may bring back the same ids.
    connection.query_or_undo("DELETE FROM limit_setting WHERE characteristic_id = $1",
                             Parameters().add(int64_t{id}));
    for (const LimitSettingRow &row : rows) {
        // The characteristic is the argument `id`, whatever the row itself names.
        connection.query_or_undo(R"sql(
            INSERT INTO limit_setting (setting_id, characteristic_id, effective_from, unit,
                                       upper_limit, lower_limit, target, set_at)
            VALUES ($1, $2, $3, $4, $5, $6, $7, $8))sql",
                                 Parameters()
                                     .add(int64_t{row.id})
                                     .add(int64_t{id})
                                     .add(text_or_null(row.effective_from))
                                     .add(std::string_view(row.unit))
                                     .add(row.upper_limit)
                                     .add(row.lower_limit)
                                     .add(row.target)
                                     .add(text_or_null(row.set_at)));
    }
}

} // namespace zep_store
