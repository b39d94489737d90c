#include "capability_analysis.h"

#include "analysis_lock.h"
#include "spc_errors.h"
#include "stored_selection.h"
#include "trend_period.h"

#include <limits>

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

} // namespace

Specification specification_of(const PROCESS_CHARACTERISTIC_RECORD &characteristic)
{
    const std::int32_t flags = characteristic.characteristic_flags;
    // Copies: the packed record's doubles may lie where no reference may point.
    const double upper = characteristic.capability_parameters[0];
    const double lower = characteristic.capability_parameters[1];
    const double target = characteristic.capability_parameters[2];
    Specification spec;
    if ((flags & PROCESS_FLAG_LOWER_LIMIT) != 0) {
        spec.lower = lower;
    }
    if ((flags & PROCESS_FLAG_UPPER_LIMIT) != 0) {
        spec.upper = upper;
    }
    if ((flags & PROCESS_FLAG_TARGET) != 0) {
        spec.target = target;
    }
    return spec;
}

CapabilityStudy analyse_capability(const OpenStore &store, const CapabilityRequest &request)
{
    if (!(request.confidence > 0.0 && request.confidence < 1.0)) {
        throw UsageError("the confidence level is a fraction above 0 and below 1");
    }
    const std::lock_guard lock(analysis_lock());
    CapabilityStudy study;
    study.characteristic = store.characteristic(request.characteristic);
    const PROCESS_CHARACTERISTIC_RECORD &characteristic = study.characteristic;
    const std::string name = characteristic.name;
    const Specification spec = specification_of(characteristic);
    if (!spec.lower && !spec.upper) {
        throw DataError("no capability study of " + name +
                        ": it needs a specification limit, and " + name + " has none");
    }
    study.key_time = stored_key_time(store, characteristic.characteristic_id);
    const KeyRange keys = key_range(store, characteristic, study.key_time, request);
    study.first_key = keys.first;
    study.end_key = keys.end;

    std::vector<std::vector<double>> values;
    for_each_stored_subgroup(store, characteristic, StoredValues::filtered,
                             [&](const StoredSubgroup &subgroup) {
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
    try {
        study.figures = capability_figures(values, spec, request.sigma, request.confidence);
    } catch (const DataError &error) {
        throw DataError("no capability study of " + name + ": " + error.what());
    }
    study.charts = capability_charts(values, study.figures);
    return study;
}

} // namespace zeptrend::spc
