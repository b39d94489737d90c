#include "capability_analysis.h"

#include "analysis_lock.h"
#include "limits_in_force.h"
#include "spc_errors.h"
#include "stored_selection.h"
#include "trend_period.h"

#include <limits>
#include <utility>

namespace zeptrend::spc {

namespace {

struct KeyRange {
    std::int64_t first = std::numeric_limits<std::int32_t>::min();
    std::int64_t end = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
};

// The keys of the window in time: whole key units from --from up to --to,
// or to the end of the last stored subgroup's key.
KeyRange time_range(const OpenStore &store, const PROCESS_CHARACTERISTIC_RECORD &characteristic,
                    const std::optional<zep_time::KeyTime> &key_time,
                    const CapabilityRequest &request)
{
    if (!key_time) {
        throw UsageError(std::string("the interval keys of ") + characteristic.name +
                         " are not times (the store records no key unit for it); give "
                         "--start, --width and --intervals in keys instead of --from and --to");
    }
    const std::optional<PROCESS_SUBGROUP_SPAN> span =
        store.subgroup_span(characteristic.characteristic_id);
    TimeWindow window;
    window.every = std::to_string(key_time->unit.seconds) + "s";
    window.from = request.from;
    window.to = request.to;
    const KeyRequest keys = time_requests(*key_time, window, span ? span->last_interval_key : 0,
                                          std::numeric_limits<std::int32_t>::max())
                                .front();
    return {keys.first_start, keys.end()};
}

KeyRange key_range(const OpenStore &store, const PROCESS_CHARACTERISTIC_RECORD &characteristic,
                   const std::optional<zep_time::KeyTime> &key_time,
                   const CapabilityRequest &request)
{
    if (!request.from.empty()) {
        return time_range(store, characteristic, key_time, request);
    }
    if (request.interval_count > 0) {
        const KeyRequest keys{request.first_start, request.interval_width, request.interval_count};
        return {keys.first_start, keys.end()};
    }
    return {};
}

// Gives the study the characteristic with the limits in force at the end
// of its window, in time from its first key (or first subgroup) up to its
// end key (open without --to or keys), and the notes of the limits that
// change within it; the latest setting, as the record carries it, where the
// keys are no times or the window holds no subgroup.
void use_window_limits(const OpenStore &store, const PROCESS_CHARACTERISTIC_RECORD &stored,
                       const CapabilityRequest &request, CapabilityStudy &study)
{
    const std::vector<PROCESS_LIMIT_SETTING> settings = settings_with(store, stored, {});
    if (!study.key_time || study.subgroups.empty()) {
        study.characteristic = with_limits(stored, settings.back());
        return;
    }
    const zep_time::KeyTime &key_time = *study.key_time;
    const auto key_seconds = [&](std::int64_t key) {
        return key_time.origin + key * key_time.unit.seconds;
    };
    const bool from_first = study.first_key > std::numeric_limits<std::int32_t>::min();
    const bool open = request.interval_count == 0 && request.to.empty();
    WindowSetting chosen = setting_over_window(
        settings, key_seconds(from_first ? study.first_key : study.subgroups.front().interval_key),
        open ? std::nullopt : std::optional(key_seconds(study.end_key)), stored.name);
    study.characteristic = with_limits(stored, settings[chosen.setting]);
    study.notes = std::move(chosen.notes);
}

} // namespace

ToleranceLimits tolerance_limits_of(const PROCESS_CHARACTERISTIC_RECORD &characteristic)
{
    const std::int32_t flags = characteristic.characteristic_flags;
    // Copies: the packed record's doubles may lie where no reference may point.
    const double upper = characteristic.capability_parameters[0];
    const double lower = characteristic.capability_parameters[1];
    const double target = characteristic.capability_parameters[2];
    ToleranceLimits spec_limits;
    if ((flags & PROCESS_FLAG_LOWER_LIMIT) != 0) {
        spec_limits.lower = lower;
    }
    if ((flags & PROCESS_FLAG_UPPER_LIMIT) != 0) {
        spec_limits.upper = upper;
    }
    if ((flags & PROCESS_FLAG_TARGET) != 0) {
        spec_limits.target = target;
    }
    return spec_limits;
}

CapabilityStudy analyse_capability(const OpenStore &store, const CapabilityRequest &request)
{
    if (!(request.confidence > 0.0 && request.confidence < 1.0)) {
        throw UsageError("the confidence level is a fraction above 0 and below 1");
    }
    const std::lock_guard lock(analysis_lock());
    CapabilityStudy study;
    const PROCESS_CHARACTERISTIC_RECORD stored = store.characteristic(request.characteristic);
    const std::string name = stored.name;
    study.key_time = stored_key_time(store, stored.characteristic_id);
    const KeyRange keys = key_range(store, stored, study.key_time, request);
    study.first_key = keys.first;
    study.end_key = keys.end;

    std::vector<std::vector<double>> values;
    for_each_stored_subgroup(
        store, stored, StoredValues::filtered, [&](const StoredSubgroup &subgroup) {
            // In ascending key order: nothing after the range belongs to it.
            if (subgroup.interval_key >= keys.end) {
                return false;
            }
            if (subgroup.interval_key >= keys.first && !subgroup.values.empty()) {
                study.subgroups.push_back({subgroup.subgroup_id, subgroup.interval_key,
                                           subgroup.recorded_at, subgroup.values});
                values.push_back(subgroup.values);
            }
            return true;
        });
    use_window_limits(store, stored, request, study);
    const ToleranceLimits spec_limits = tolerance_limits_of(study.characteristic);
    if (!spec_limits.lower && !spec_limits.upper) {
        throw DataError("no capability study of " + name +
                        ": it needs a specification limit, and " + name + " has none");
    }
    try {
        study.figures = capability_figures(values, spec_limits, request.sigma, request.confidence);
    } catch (const DataError &error) {
        throw DataError("no capability study of " + name + ": " + error.what());
    }
    study.charts = capability_charts(values, study.figures);
    return study;
}

} // namespace zeptrend::spc
