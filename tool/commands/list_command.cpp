// zeptrend list: every characteristic of a store with its current settings,
// its counts, and the span of its subgroups in time and in interval keys;
// or the store's import log, or every limit setting.
#include "commands.h"
#include "spc/store_access.h"
#include "store_locator_text.h"

namespace zeptrend {

namespace {

// The setting where its flag says it is set, an empty cell where it is not.
Cell flagged(const PROCESS_CHARACTERISTIC_RECORD &record, int32_t flag, double value)
{
    // The flag decides, not the value: a limit set to 0 is shown as 0, while an unset one stays
    // empty whatever its field holds.
    return cell_if((record.characteristic_flags & flag) != 0, value);
}

// Gives a missing cell instead of a cell with empty text; text must point to a terminated string.
Cell text_or_empty(const char *text) { return *text != '\0' ? Cell(std::string(text)) : Cell(); }

} // namespace

// Asking for the import log or the limit history replaces the list of characteristics, so that
// branch returns before the wide table is built.
CommandOutput run_list(const ListOptions &options)
{
    const spc::OpenStore store(options.store_path);
    if (options.imports || options.history) {
        CommandOutput output;
        output.report.tables = {options.imports ? imports_table(store)
                                                : limit_history_table(store, 0)};
        if (options.history) {
            // This table is added only if the function returns one, so the history may consist of
            // a single table.
            if (std::optional<Table> kept = chart_limits_table(store)) {
                output.report.tables.push_back(std::move(*kept));
            }
        }
        return output;
    }
    Table table{"characteristics",
                "Characteristics in " + zep_text::shown_locator(options.store_path),
                TableLayout::rows,
                {{"id", "Id"},
                 {"name", "Name"},
                 {"unit", "Unit"},
                 {"lower_limit", "LSL"},
                 {"upper_limit", "USL"},
                 {"target", "Target"},
                 {"lower_bound", "Lower bound"},
                 {"upper_bound", "Upper bound"},
                 {"subgroups", "Subgroups"},
                 {"values", "Values"},
                 {"first_time", "First time"},
                 {"last_time", "Last time"},
                 {"first_key", "First key"},
                 {"last_key", "Last key"},
                 {"key_unit", "Key unit"},
                 {"key_origin", "Key origin"}},
                {}};
    for (const auto &record : store.characteristics()) {
        const int32_t id = record.characteristic_id;
        const PROCESS_KEY_TIME key_time = store.key_time(id);
        // A characteristic may have no span. Its two time cells and two key cells are then left
        // empty, while its counts are still shown.
        const auto span = store.subgroup_span(id);
        // The cells must follow the order of the columns above. The parameter array is ordered
        // differently: it holds the upper limit at 0, the lower limit at 1 and the target at 2, so
        // the LSL cell reads index 1 and the USL cell index 0. Swapping them would exchange the
        // limits without any error.
        table.rows.push_back(
            {std::int64_t{id}, std::string(record.name), text_or_empty(record.unit),
             flagged(record, PROCESS_FLAG_LOWER_LIMIT, record.capability_parameters[1]),
             flagged(record, PROCESS_FLAG_UPPER_LIMIT, record.capability_parameters[0]),
             flagged(record, PROCESS_FLAG_TARGET, record.capability_parameters[2]),
             flagged(record, PROCESS_FLAG_LOWER_BOUND, record.lower_bound),
             flagged(record, PROCESS_FLAG_UPPER_BOUND, record.upper_bound),
             std::int64_t{record.subgroup_count}, std::int64_t{record.value_count},
             span ? text_or_empty(span->first_recorded_at) : Cell(),
             span ? text_or_empty(span->last_recorded_at) : Cell(),
             span ? Cell(std::int64_t{span->first_interval_key}) : Cell(),
             span ? Cell(std::int64_t{span->last_interval_key}) : Cell(),
             text_or_empty(key_time.unit), text_or_empty(key_time.origin)});
    }
    CommandOutput output;
    output.report.tables = {std::move(table)};
    return output;
}

} // namespace zeptrend
