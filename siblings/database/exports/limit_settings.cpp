/* SetCharacteristicLimits, ListLimitSettings and UseCharacteristicLimits: a
 * characteristic's unit, limits and target that change from a time on,
 * with the history of every setting. */
#include "field_helpers.h"
#include "process_store.h"
#include "store_locator.h"
#include "store_locator_text.h"
#include "store_message.h"
#include "store_registry.h"
#include "time_keys.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace zep_store {

namespace {

// 17 significant digits tell any two different doubles apart, so a message cannot show two unequal
// limits as the same number. 0.1 appears as 0.10000000000000001. The longest result has 24
// characters and fits the buffer.
std::string shown(double number)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", number);
    return text;
}

// `text` when it is a time stamp as the store writes them, or "".
std::string effective_time(const char *text)
{
    const std::string from = text == nullptr ? "" : text;
    if (from.empty()) {
        return from;
    }
    const std::optional<int64_t> seconds = zep_time::parse_time_stamp(from);
    // Formatting the parsed time again and comparing it with the input refuses a text that the
    // parser accepts but that is spelled differently from the store's own form.
    if (!seconds || zep_time::format_time_stamp(*seconds) != from) {
        throw StoreError("the time a setting holds from, '" + from +
                         "', is not a time stamp YYYY-MM-DDTHH:MM:SS (UTC)");
    }
    return from;
}

// The new value of one limit or target. Clearing wins over giving, and without either flag the
// earlier value stays. With 5.0 before and 7.0 as `value`, the given flag alone yields 7.0, both
// flags yield no value, and neither yields 5.0. `value` is examined only when it is used, so a NaN
// beside an unset flag does no harm.
std::optional<double> changed(const std::optional<double> &before, int32_t given, int32_t cleared,
                              int32_t flag, double value)
{
    if ((cleared & flag) != 0) {
        return std::nullopt;
    }
    if ((given & flag) == 0) {
        return before;
    }
    // SQLite would store NaN as NULL, no limit at all.
    if (!std::isfinite(value)) {
        throw StoreError("a limit or target given is not a finite number");
    }
    return value;
}

// Compares only the values that are present, so a single limit or a lone target passes. The bounds
// are inclusive: with limits 2 and 5 a target of 5 fits and 5.1 is refused, and equal limits are
// allowed.
void check_fits(const LimitSettingRow &row, const std::string &name)
{
    if (row.lower_limit && row.upper_limit && *row.lower_limit > *row.upper_limit) {
        throw StoreError("characteristic " + quoted(name) + ": the lower limit " +
                         shown(*row.lower_limit) + " lies above the upper limit " +
                         shown(*row.upper_limit));
    }
    if (row.target && ((row.lower_limit && *row.target < *row.lower_limit) ||
                       (row.upper_limit && *row.target > *row.upper_limit))) {
        throw StoreError("characteristic " + quoted(name) + ": the target " + shown(*row.target) +
                         " lies outside the limits");
    }
}

std::string now_utc() { return zep_time::format_time_stamp(std::time(nullptr)).value_or(""); }

PROCESS_LIMIT_SETTING record_of(const LimitSettingRow &row)
{
    PROCESS_LIMIT_SETTING record{};
    record.setting_id = row.id;
    record.characteristic_id = row.characteristic_id;
    // The flags tell an absent limit from one that is really 0. A row with just an upper limit of
    // 9.5 gives the upper limit and unit flags, and its lower limit reads 0.0 without a flag. The
    // unit flag is set even for an empty unit.
    record.given = (row.upper_limit ? PROCESS_GIVEN_UPPER_LIMIT : 0) |
                   (row.lower_limit ? PROCESS_GIVEN_LOWER_LIMIT : 0) |
                   (row.target ? PROCESS_GIVEN_TARGET : 0) | PROCESS_GIVEN_UNIT;
    put_text(record.unit, sizeof record.unit, row.unit);
    record.upper_limit = row.upper_limit.value_or(0.0);
    record.lower_limit = row.lower_limit.value_or(0.0);
    record.target = row.target.value_or(0.0);
    put_text(record.effective_from, sizeof record.effective_from, row.effective_from);
    put_text(record.set_at, sizeof record.set_at, row.set_at);
    return record;
}

// Takes over the characteristic, the unit and the flagged numbers. The record's setting id and
// times are not read, and the unit is taken whatever its flag says.
LimitSettingRow row_of(const PROCESS_LIMIT_SETTING &record)
{
    const void *end = std::memchr(record.unit, '\0', sizeof record.unit);
    if (end == nullptr) {
        throw StoreError("the unit of the limits is not NUL-terminated");
    }
    LimitSettingRow row;
    row.characteristic_id = record.characteristic_id;
    row.unit.assign(record.unit, static_cast<const char *>(end));
    // With no earlier value and nothing cleared, `changed` comes down to the given finite number
    // or no value.
    row.upper_limit = changed({}, record.given, 0, PROCESS_GIVEN_UPPER_LIMIT, record.upper_limit);
    row.lower_limit = changed({}, record.given, 0, PROCESS_GIVEN_LOWER_LIMIT, record.lower_limit);
    row.target = changed({}, record.given, 0, PROCESS_GIVEN_TARGET, record.target);
    return row;
}

} // namespace

} // namespace zep_store

using namespace zep_store;

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL SetCharacteristicLimits(
    const char *store_path, int32_t characteristic_id, const char *effective_from,
    const PROCESS_MEASURED_CHARACTERISTIC *change, int32_t cleared)
{
    return at_boundary<int32_t>(0, [&] {
        if (store_path == nullptr || change == nullptr) {
            throw StoreError("no store path or no settings given");
        }
        const std::string from = effective_time(effective_from);
        // The terminator is demanded only when the unit is flagged as given. Line by line below,
        // `unit_end` is used under that same flag, so it is not null there.
        const void *unit_end = std::memchr(change->unit, '\0', sizeof change->unit);
        if ((change->given & PROCESS_GIVEN_UNIT) != 0 && unit_end == nullptr) {
            throw StoreError("the unit is not NUL-terminated");
        }
        int32_t id = 0;
        write_in_one_transaction(store_path, [&](StoreWriter &store) {
            // The setting in force at `from` is the starting point, so whatever the change does
            // not mention carries over into the new row. An empty result means that the
            // characteristic does not exist.
            std::optional<LimitSettingRow> before = store.setting_in_force(characteristic_id, from);
            if (!before) {
                throw StoreError("store " + quoted(zep_text::shown_locator(store_path)) +
                                 " has no characteristic " + std::to_string(characteristic_id));
            }
            LimitSettingRow row = *before;
            row.effective_from = from;
            row.set_at = now_utc();
            // `cleared` has no effect on the unit: it can be replaced, also by an empty text, but
            // not removed.
            if ((change->given & PROCESS_GIVEN_UNIT) != 0) {
                row.unit.assign(change->unit, static_cast<const char *>(unit_end));
            }
            row.upper_limit = changed(row.upper_limit, change->given, cleared,
                                      PROCESS_GIVEN_UPPER_LIMIT, change->upper_limit);
            row.lower_limit = changed(row.lower_limit, change->given, cleared,
                                      PROCESS_GIVEN_LOWER_LIMIT, change->lower_limit);
            row.target =
                changed(row.target, change->given, cleared, PROCESS_GIVEN_TARGET, change->target);
            // Checked on the combined row, since a change may give one side only. If the row in
            // force has a lower limit of 2, a new upper limit of 1 is refused although the change
            // by itself looks sound.
            check_fits(row, std::to_string(characteristic_id));
            id = store.add_limit_setting(row);
        });
        return id;
    });
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ListLimitSettings(int32_t source, int32_t characteristic_id,
                                                        PROCESS_LIMIT_SETTING *records,
                                                        int32_t capacity)
{
    return at_boundary<int32_t>(-1, [&] {
        StoreInUse store = find_store(source);
        const std::vector<LimitSettingRow> rows = store->backend->limit_settings(characteristic_id);
        // Fills at most `capacity` records, while the return value counts all settings. A caller
        // can ask with null `records` first and then size its array.
        for (size_t i = 0; records != nullptr && i < rows.size() && i < size_t(capacity); ++i) {
            records[i] = record_of(rows[i]);
        }
        return static_cast<int32_t>(rows.size());
    });
}

// Sets or removes the limits held in `limits_in_use` for an open source; no limit setting is added
// to the store's history. Null `limits` removes them, which also succeeds when there were none.
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL UseCharacteristicLimits(int32_t source,
                                                              int32_t characteristic_id,
                                                              const PROCESS_LIMIT_SETTING *limits)
{
    return at_boundary<int32_t>(0, [&] {
        StoreInUse store = find_store(source);
        if (limits == nullptr) {
            store->limits_in_use.erase(characteristic_id);
        } else {
            // The right side of the assignment runs first, so a record that row_of refuses leaves
            // the limits used until now in place.
            store->limits_in_use[characteristic_id] = row_of(*limits);
        }
        return 1;
    });
}
