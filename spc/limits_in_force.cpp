/*
 * Decides which specification limits apply at which time. `settings_with` yields the
 * characteristic's settings with any overrides laid over each, and the functions after it work on
 * that list. A study takes one setting for its whole window, while trend requests are split into
 * pieces whose intervals share a setting. `LimitsInUse` hands a setting to the store and, when
 * destroyed, a null one.
 */
#include "limits_in_force.h"

#include "spc_errors.h"
#include "store_history.h"

#include <cstring>
#include <limits>

namespace zeptrend::spc {

namespace {

// `field` (a copy: the packed record's doubles may lie where no reference
// may point), or the override when there is one, which `given` then marks.
double overridden(double field, std::int32_t &given, std::int32_t flag,
                  const std::optional<double> &value)
{
    if (!value) {
        return field;
    }
    given |= flag;
    return *value;
}

std::optional<double> given_value(const PROCESS_LIMIT_SETTING &s, std::int32_t flag, double value)
{
    // A limit of 0 is a valid limit, so the flag and not the value tells whether there is one.
    return (s.given & flag) != 0 ? std::optional(value) : std::nullopt;
}

// The time from which a setting holds; nothing: from the start.
std::optional<std::int64_t> effective_time(const PROCESS_LIMIT_SETTING &setting)
{
    return *setting.effective_from == '\0' ? std::nullopt
                                           : zep_time::parse_time_stamp(setting.effective_from);
}

std::string time_text(std::int64_t seconds)
{
    return zep_time::format_time_stamp(seconds).value_or("?");
}

} // namespace

std::vector<PROCESS_LIMIT_SETTING> settings_with(const OpenStore &store,
                                                 const PROCESS_CHARACTERISTIC_RECORD &record,
                                                 const LimitOverrides &overrides)
{
    std::vector<PROCESS_LIMIT_SETTING> settings =
        stored_limit_settings(store, record.characteristic_id);
    // Without stored settings the characteristic's own limits become the only one. Its
    // `effective_from` stays empty, so it holds from the start, and the list returned is never
    // empty, which `setting_over_window` relies on when it indexes it.
    if (settings.empty()) {
        PROCESS_LIMIT_SETTING own{};
        own.characteristic_id = record.characteristic_id;
        // The flags are copied as they are, so each PROCESS_FLAG_ bit must equal its
        // PROCESS_GIVEN_ counterpart, which `limits_of` tests.
        own.given = record.characteristic_flags &
                    (PROCESS_FLAG_UPPER_LIMIT | PROCESS_FLAG_LOWER_LIMIT | PROCESS_FLAG_TARGET);
        own.upper_limit = record.capability_parameters[0];
        own.lower_limit = record.capability_parameters[1];
        own.target = record.capability_parameters[2];
        std::memcpy(own.unit, record.unit, sizeof own.unit);
        settings.push_back(own);
    }
    for (PROCESS_LIMIT_SETTING &setting : settings) {
        // A local copy, as `overridden` takes the flags by reference and a packed record's member
        // may not lie where one can point.
        std::int32_t given = setting.given;
        setting.lower_limit = overridden(setting.lower_limit, given, PROCESS_GIVEN_LOWER_LIMIT,
                                         overrides.lower_limit);
        setting.upper_limit = overridden(setting.upper_limit, given, PROCESS_GIVEN_UPPER_LIMIT,
                                         overrides.upper_limit);
        setting.target = overridden(setting.target, given, PROCESS_GIVEN_TARGET, overrides.target);
        setting.given = given;
    }
    return settings;
}

std::size_t setting_at(const std::vector<PROCESS_LIMIT_SETTING> &settings, std::int64_t seconds)
{
    std::size_t in_force = 0;
    for (std::size_t i = 0; i < settings.size(); ++i) {
        const std::optional<std::int64_t> from = effective_time(settings[i]);
        // The last match wins, so the settings must come in order of time. With settings from the
        // start, from 100 and from 200, the time 150 gives index 1 and 200 gives index 2. A time
        // before all of them falls back to index 0.
        if (!from || *from <= seconds) {
            in_force = i;
        }
    }
    return in_force;
}

SpecificationLimits limits_of(const PROCESS_LIMIT_SETTING &setting)
{
    return {given_value(setting, PROCESS_GIVEN_LOWER_LIMIT, setting.lower_limit),
            given_value(setting, PROCESS_GIVEN_UPPER_LIMIT, setting.upper_limit),
            given_value(setting, PROCESS_GIVEN_TARGET, setting.target)};
}

WindowSetting setting_over_window(const std::vector<PROCESS_LIMIT_SETTING> &settings,
                                  std::int64_t start, std::optional<std::int64_t> end,
                                  const std::string &name)
{
    WindowSetting chosen;
    chosen.setting =
        setting_at(settings, end ? *end - 1 : std::numeric_limits<std::int64_t>::max());
    std::string changes;
    for (const PROCESS_LIMIT_SETTING &s : settings) {
        const std::optional<std::int64_t> from = effective_time(s);
        // A change exactly at the start or the end is no change within the window.
        if (from && *from > start && (!end || *from < *end)) {
            changes +=
                std::string(changes.empty() ? "" : ", ") + "from " + s.effective_from + " on";
        }
    }
    if (!changes.empty()) {
        const char *used_from = settings[chosen.setting].effective_from;
        chosen.notes.push_back(
            "the limits of " + name + " change within the study's window (" + changes +
            "); the study uses the limits in force at the window's end" +
            (end ? "" : ", the current ones") + " (those from " +
            (*used_from == '\0' ? std::string("the start") : std::string(used_from)) + " on)");
    }
    return chosen;
}

PROCESS_CHARACTERISTIC_RECORD with_limits(PROCESS_CHARACTERISTIC_RECORD record,
                                          const PROCESS_LIMIT_SETTING &setting)
{
    constexpr std::int32_t limit_flags =
        PROCESS_FLAG_UPPER_LIMIT | PROCESS_FLAG_LOWER_LIMIT | PROCESS_FLAG_TARGET;
    const SpecificationLimits limits = limits_of(setting);
    // Cleared first, so that a limit the setting lacks does not live on from the record; its value
    // becomes 0 as well.
    record.characteristic_flags &= ~limit_flags;
    record.capability_parameters[0] = limits.upper_limit.value_or(0.0);
    record.capability_parameters[1] = limits.lower_limit.value_or(0.0);
    record.capability_parameters[2] = limits.target.value_or(0.0);
    record.characteristic_flags |= (limits.upper_limit ? PROCESS_FLAG_UPPER_LIMIT : 0) |
                                   (limits.lower_limit ? PROCESS_FLAG_LOWER_LIMIT : 0) |
                                   (limits.target ? PROCESS_FLAG_TARGET : 0);
    std::memcpy(record.unit, setting.unit, sizeof record.unit);
    return record;
}

LimitedRequests split_by_settings(const zep_time::KeyTime &key_time,
                                  const std::vector<KeyRequest> &requests,
                                  const std::vector<PROCESS_LIMIT_SETTING> &settings,
                                  const std::string &name)
{
    LimitedRequests limited;
    for (const KeyRequest &request : requests) {
        for (std::int32_t i = 0; i < request.count; ++i) {
            const std::int32_t start = request.first_start + i * request.width;
            const std::int64_t start_time = zep_time::key_start(key_time, start);
            const std::int64_t end_time = zep_time::key_start(key_time, start + request.width);
            const std::size_t setting = setting_at(settings, start_time);
            // A piece begins with each request and wherever the setting differs from the previous
            // interval's: six intervals with a change at the start of the fifth become pieces of 4
            // and 2.
            if (i == 0 || limited.setting_of.back() != setting) {
                if (i > 0) {
                    // Marks a piece that another of the same request follows; the last piece of
                    // each request stays false.
                    limited.padded.back() = true;
                }
                limited.requests.push_back({start, request.width, 0});
                limited.setting_of.push_back(setting);
                limited.padded.push_back(false);
            }
            ++limited.requests.back().count;
            for (const PROCESS_LIMIT_SETTING &s : settings) {
                const std::optional<std::int64_t> from = effective_time(s);
                // Strictly inside: a change at `start_time` already holds for this interval, and
                // one at `end_time` concerns the next.
                if (from && *from > start_time && *from < end_time) {
                    limited.notes.push_back(
                        "the limits of " + name + " change within the interval from " +
                        time_text(start_time) + " to " + time_text(end_time) + " (from " +
                        s.effective_from +
                        " on); its figures use the limits in force at its start");
                }
            }
        }
    }
    return limited;
}

LimitsInUse::LimitsInUse(const OpenStore &store, std::int32_t characteristic_id)
    : source_(store.source()), characteristic_id_(characteristic_id)
{
}

// Runs during unwinding too, and whether or not `use` was ever called.
LimitsInUse::~LimitsInUse() { UseCharacteristicLimits(source_, characteristic_id_, nullptr); }

void LimitsInUse::use(const PROCESS_LIMIT_SETTING &setting)
{
    // A result of 0 is taken as failure, with the store's own error text as the message.
    if (UseCharacteristicLimits(source_, characteristic_id_, &setting) == 0) {
        throw DataError(GetStoreError());
    }
}

} // namespace zeptrend::spc
