// The import log and the history of limit settings of a server store: what
// the back end's reading and writing sides do with them, as the SQLite
// store does.
#ifndef ZEP_PG_HISTORY_H
#define ZEP_PG_HISTORY_H

#include "pg_connection.h"
#include "store_rows.h"

#include <optional>
#include <string_view>
#include <vector>

namespace zep_store {

std::vector<ImportLogRow> read_imports(Connection &connection);
std::optional<ImportLogRow> read_import_with_digest(Connection &connection,
                                                    std::string_view digest);
// The caller holds the history's lock, under which ids are taken.
int32_t write_import(Connection &connection, const ImportLogRow &row,
                     const std::vector<ImportedPart> &parts);

// Of characteristic `id`, or of every one for 0.
std::vector<LimitSettingRow> read_limit_settings(Connection &connection, int32_t id);
std::optional<LimitSettingRow> read_setting_in_force(Connection &connection, int32_t id,
                                                     std::string_view at);
// The caller holds the history's lock.
int32_t write_limit_setting(Connection &connection, const LimitSettingRow &row);
// A new characteristic's first setting, from the start; the caller holds the
// history's lock.
void write_first_setting(Connection &connection, int32_t characteristic_id);

std::vector<SubgroupPeriod> read_subgroup_periods(Connection &connection, int32_t id);

// Of characteristic `id`, or of every one for 0.
std::vector<ChartLimitsRow> read_chart_limits(Connection &connection, int32_t id);
// The caller holds the history's lock.
int32_t write_chart_limits(Connection &connection, const ChartLimitsRow &row);

std::vector<ImportedPart> read_import_parts(Connection &connection, int32_t id);
void replace_limit_settings(Connection &connection, int32_t id,
                            const std::vector<LimitSettingRow> &rows);

} // namespace zep_store

#endif
