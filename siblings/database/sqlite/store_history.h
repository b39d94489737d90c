// The import log and the history of limit settings of a SQLite store: what
// the back end's reading and writing sides do with them.
#ifndef ZEP_STORE_HISTORY_H
#define ZEP_STORE_HISTORY_H

#include "sqlite_statement.h"
#include "store_rows.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zep_store {

std::vector<ImportLogRow> read_imports(sqlite3 *db);
std::optional<ImportLogRow> read_import_with_digest(sqlite3 *db, std::string_view digest);
int32_t write_import(sqlite3 *db, const ImportLogRow &row, const std::vector<ImportedPart> &parts);

// Of characteristic `id`, or of every one for 0.
std::vector<LimitSettingRow> read_limit_settings(sqlite3 *db, int32_t id);
std::optional<LimitSettingRow> read_setting_in_force(sqlite3 *db, int32_t id, std::string_view at);
int32_t write_limit_setting(sqlite3 *db, const LimitSettingRow &row);

std::vector<SubgroupPeriod> read_subgroup_periods(sqlite3 *db, int32_t id);

// Of characteristic `id`, or of every one for 0.
std::vector<ChartLimitsRow> read_chart_limits(sqlite3 *db, int32_t id);
int32_t write_chart_limits(sqlite3 *db, const ChartLimitsRow &row);

std::vector<ImportedPart> read_import_parts(sqlite3 *db, int32_t id);
void replace_limit_settings(sqlite3 *db, int32_t id, const std::vector<LimitSettingRow> &rows);

} // namespace zep_store

#endif
