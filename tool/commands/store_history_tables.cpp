// The tables of what a store keeps of its history: its import log, the
// limit settings of its characteristics and the control limits kept with
// them, with the times they hold from.
#include "commands.h"
#include "spc/store_history.h"

#include "spc/statistic_names.h"

#include <map>

namespace zeptrend {

namespace {

// An empty string becomes a cell without a value, not a cell that holds empty text. The pointer
// must not be null, since its first character is read at once.
Cell text_or_empty(const char *text) { return *text != '\0' ? Cell(std::string(text)) : Cell(); }

// The flag decides, not the number: a limit of 0 whose flag is set is shown as 0, while a field
// whose flag is missing gives an empty cell whatever it holds.
Cell given(const PROCESS_LIMIT_SETTING &setting, int32_t flag, double value)
{
    return cell_if((setting.given & flag) != 0, value);
}

} // namespace

Table imports_table(const spc::OpenStore &store)
{
    // Cells are matched to these columns by position alone, so a column added or moved here needs
    // the same change in the row built in the loop below.
    Table table{"imports",
                "Imports into " + store.path(),
                TableLayout::rows,
                {{"id", "Id"},
                 {"imported_at", "Imported at"},
                 {"name", "Input"},
                 {"rows", "Rows"},
                 {"characteristics", "Characteristics"},
                 {"subgroups", "Subgroups"},
                 {"values", "Values"},
                 {"first_time", "First time"},
                 {"last_time", "Last time"},
                 {"subgroup_period", "Subgroup period (s)"},
                 {"period_origin", "Period origin"},
                 {"sha256", "SHA-256"}},
                {}};
    for (const PROCESS_IMPORT_RECORD &record : spc::stored_imports(store)) {
        table.rows.push_back(
            {std::int64_t{record.import_id}, std::string(record.imported_at),
             std::string(record.name), std::int64_t{record.rows_read},
             std::string(record.characteristics), std::int64_t{record.subgroup_count},
             std::int64_t{record.value_count}, text_or_empty(record.first_time),
             text_or_empty(record.last_time),
             record.subgroup_seconds > 0 ? Cell(std::int64_t{record.subgroup_seconds}) : Cell(),
             text_or_empty(record.subgroup_origin), std::string(record.digest)});
    }
    return table;
}

namespace {

// Reads the characteristics once and keys their names by id, because the history records carry
// only the id. Both history tables look their names up here instead of searching the list again
// for each row.
std::map<std::int32_t, std::string> characteristic_names(const spc::OpenStore &store)
{
    std::map<std::int32_t, std::string> names;
    for (const auto &record : store.characteristics()) {
        names[record.characteristic_id] = record.name;
    }
    return names;
}

} // namespace

Table limit_history_table(const spc::OpenStore &store, std::int32_t characteristic_id)
{
    // Not const, because operator[] is used for the lookup: an id without an entry is added with
    // an empty name, so its row is still written, with a blank characteristic, and nothing is
    // thrown.
    std::map<std::int32_t, std::string> names = characteristic_names(store);
    Table table{"limit_history",
                "Limit settings in " + store.path(),
                TableLayout::rows,
                {{"characteristic", "Characteristic"},
                 {"from", "From"},
                 {"unit", "Unit"},
                 {"lower_limit", "LSL"},
                 {"upper_limit", "USL"},
                 {"target", "Target"},
                 {"set_at", "Set at"}},
                {}};
    for (const PROCESS_LIMIT_SETTING &s : spc::stored_limit_settings(store, characteristic_id)) {
        // An empty effective_from is the setting that holds from the beginning. It is shown as
        // "start", the same word that run_set accepts for --from, whereas the other empty texts in
        // the row become empty cells.
        table.rows.push_back({names[s.characteristic_id],
                              *s.effective_from != '\0' ? Cell(std::string(s.effective_from))
                                                        : Cell(std::string("start")),
                              text_or_empty(s.unit),
                              given(s, PROCESS_GIVEN_LOWER_LIMIT, s.lower_limit),
                              given(s, PROCESS_GIVEN_UPPER_LIMIT, s.upper_limit),
                              given(s, PROCESS_GIVEN_TARGET, s.target), text_or_empty(s.set_at)});
    }
    return table;
}

// Returns no table at all when the store keeps no control limits, so a caller can tell "none kept"
// from a table and has no empty one to print.
std::optional<Table> chart_limits_table(const spc::OpenStore &store)
{
    const std::vector<PROCESS_CHART_LIMITS> kept = spc::stored_chart_limits(store, 0);
    if (kept.empty()) {
        return std::nullopt;
    }
    // Read only after the check for an empty list, so a store without kept limits costs no second
    // query.
    std::map<std::int32_t, std::string> names = characteristic_names(store);
    Table table{"chart_limits",
                "Control limits kept in " + store.path(),
                TableLayout::rows,
                {{"id", "Id"},
                 {"characteristic", "Characteristic"},
                 {"chart", "Chart"},
                 {"statistic", "Statistic"},
                 {"from", "From"},
                 {"centre", "Centre"},
                 {"sigma", "Sigma"},
                 {"baseline_from", "Baseline from"},
                 {"baseline_to", "Baseline to"},
                 {"baseline_elements", "Baseline elements"},
                 {"set_at", "Kept at"}},
                {}};
    for (const PROCESS_CHART_LIMITS &k : kept) {
        const double centre = k.centre;
        const double sigma = k.sigma;
        // The statistic is kept as a code, and statistic_of_code supplies the name shown. As with
        // limit settings, an empty effective_from is written as "start"; the baseline's times are
        // left empty instead, since a missing baseline time does not mean the beginning.
        table.rows.push_back(
            {std::int64_t{k.limits_id}, names[k.characteristic_id], std::string(k.chart),
             std::string(spc::statistic_of_code(k.statistic_code).name),
             *k.effective_from != '\0' ? Cell(std::string(k.effective_from))
                                       : Cell(std::string("start")),
             centre, sigma, text_or_empty(k.baseline_from), text_or_empty(k.baseline_to),
             std::int64_t{k.baseline_elements}, std::string(k.set_at)});
    }
    return table;
}

} // namespace zeptrend
