#include "trend_analysis.h"

#include "analysis_lock.h"
#include "store_locator_text.h"

#include "capability_inputs.h"
#include "chart_run.h"
#include "limits_in_force.h"
#include "spc_errors.h"
#include "statistic_names.h"
#include "straddling_subgroups.h"
#include "trend_control.h"
#include "trend_rules.h"
#include "trend_run.h"

#include "zepTrend6.h"

#include <algorithm>
#include <limits>

namespace zeptrend::spc {

namespace {

using zep_time::KeyTime;

// The intervals' ends are 32-bit interval keys, so the last must be one.
void check_interval_range(const TrendRequest &request)
{
    const std::int64_t last_end = std::int64_t{request.first_start} +
                                  std::int64_t{request.interval_count} * request.interval_width;
    if (last_end > std::numeric_limits<int32_t>::max()) {
        throw UsageError("the intervals end at key " + std::to_string(last_end) +
                         ", beyond the largest interval key " +
                         std::to_string(std::numeric_limits<int32_t>::max()));
    }
}

// The largest interval key of the characteristic's subgroups, 0 without any.
std::int32_t last_stored_key(const OpenStore &store, std::int32_t characteristic_id)
{
    const std::optional<PROCESS_SUBGROUP_SPAN> span = store.subgroup_span(characteristic_id);
    return span ? span->last_interval_key : 0;
}

// The requests that the trend request makes: the elements of a per-value
// statistic, the intervals in time of window.every, or the intervals in keys.
std::vector<KeyRequest> requests_of(const TrendRequest &request,
                                    const PROCESS_CHARACTERISTIC_RECORD &characteristic,
                                    const std::optional<KeyTime> &key_time, std::int32_t last_key)
{
    if (is_per_value_statistic(request.statistic_code)) {
        return {{0, 1, request.interval_count}};
    }
    if (request.window.every.empty()) {
        check_interval_range(request);
        return {{request.first_start, request.interval_width, request.interval_count}};
    }
    if (!key_time) {
        throw UsageError(std::string("the interval keys of ") + characteristic.name +
                         " are not times (the store records no key unit for it); give "
                         "--start and --width in keys instead of --every and --from");
    }
    TimeWindow window = request.window;
    window.count = request.interval_count;
    return time_requests(*key_time, window, last_key, largest_trend);
}

// The reason no element has a result.
std::string no_result_message(const TrendElements &run, const StatisticName &statistic,
                              const std::string &name, const std::string &store_path,
                              const std::vector<KeyRequest> &requests,
                              const std::optional<KeyTime> &key_time)
{
    if (is_per_value_statistic(run.statistic_code)) {
        return "no accepted value of " + name + " in " + zep_text::shown_locator(store_path);
    }
    if (needs_three_values(run.statistic_code)) {
        return "no interval of " + name + " holds the " +
               std::to_string(OLMTRD_SPREAD_MINIMUM_COUNT) + " values that " + statistic.meaning +
               " needs";
    }
    const std::int32_t from = requests.front().first_start;
    // The requests end within the interval keys.
    const auto to = static_cast<std::int32_t>(requests.back().end());
    return "no stored subgroup of " + name + " lies in the intervals from key " +
           std::to_string(from) + " to " + std::to_string(to) +
           (key_time ? " (" + key_time_text(*key_time, from) + " to " +
                           key_time_text(*key_time, to) + ")"
                     : "");
}

// Why the library delivered fewer elements than asked for. It ends a trend
// of intervals with the last interval that a subgroup fell into, so the
// intervals after it are empty: either the data end there or their next
// subgroup lies beyond the intervals asked for.
std::string shortfall_reason(bool per_value, const std::string &name,
                             const std::vector<KeyRequest> &requests, std::int32_t last_key)
{
    if (per_value) {
        return "the accepted values of " + name + " end there";
    }
    return last_key < requests.back().end()
               ? "the subgroups of " + name + " end there"
               : "no subgroup of " + name + " lies in the later intervals";
}

// The control limits of each element, or none where sigma cannot be formed.
std::vector<PointLimits> element_limits(const TrendElements &run, const TrendControl &control)
{
    if (!control.charted || !(control.sigma.sigma > 0.0)) {
        return {};
    }
    std::vector<ChartedValue> points;
    for (std::size_t i = 0; i < run.size(); ++i) {
        points.push_back({run.has_result(i), run.results[i], std::int64_t{run.counts[i]}});
    }
    return control_limits(points, control.centre, control.sigma.sigma);
}

// The elements of a per-value statistic there are at most: the stored
// values or subgroups (the value filter may accept fewer).
std::int32_t element_count(const OpenStore &store,
                           const PROCESS_CHARACTERISTIC_RECORD &characteristic,
                           std::int32_t statistic_code)
{
    for (const PROCESS_CHARACTERISTIC_RECORD &counted : store.characteristics()) {
        if (counted.characteristic_id == characteristic.characteristic_id) {
            const std::int32_t stored = statistic_code == OLMTRD_STAT_INDIVIDUALS
                                            ? counted.value_count
                                            : counted.subgroup_count;
            return std::max(stored, 1);
        }
    }
    return 1;
}

// The requests with the piece of each that begins under one setting, in
// time; in keys and for per-value statistics the requests as they are,
// under the latest setting.
LimitedRequests limited_requests(std::vector<KeyRequest> requests,
                                 const std::optional<KeyTime> &key_time, bool in_time_windows,
                                 const std::vector<PROCESS_LIMIT_SETTING> &settings,
                                 const std::string &name)
{
    if (in_time_windows && settings.size() > 1) {
        return split_by_settings(*key_time, requests, settings, name);
    }
    LimitedRequests limited;
    limited.setting_of.assign(requests.size(), settings.size() - 1);
    limited.padded.assign(requests.size(), false);
    limited.requests = std::move(requests);
    return limited;
}

// The limits in force for each element: at its interval's start, or at its
// subgroup's time; none for intervals in keys, which use the latest.
std::vector<SpecificationLimits>
element_specification(const TrendAnalysis &analysis,
                      const std::vector<PROCESS_LIMIT_SETTING> &settings)
{
    std::vector<SpecificationLimits> limits;
    const TrendElements &run = analysis.elements;
    for (std::size_t i = 0; i < run.size(); ++i) {
        std::optional<std::int64_t> at;
        if (analysis.in_time()) {
            at = zep_time::key_start(*analysis.key_time, run.starts[i]);
        } else if (analysis.per_value && i < analysis.control.sources.size()) {
            at = zep_time::parse_time_stamp(analysis.control.sources[i].recorded_at);
        }
        if (!at) {
            return {};
        }
        limits.push_back(limits_of(settings[setting_at(settings, *at)]));
    }
    return limits;
}

// The subgroups whose periods reach beyond the interval of their first
// value, and a note of them.
void note_straddling(const OpenStore &store, TrendAnalysis &analysis)
{
    analysis.straddling = straddling_subgroups(store, analysis.characteristic, *analysis.key_time,
                                               analysis.elements.starts, analysis.elements.ends);
    std::int64_t total = 0;
    for (const std::int32_t count : analysis.straddling) {
        total += count;
    }
    if (total == 0) {
        analysis.straddling.clear();
        return;
    }
    analysis.notes.push_back(std::to_string(total) + " subgroup" + (total == 1 ? "" : "s") +
                             " of " + analysis.characteristic.name +
                             " straddle the bounds of their intervals: their periods, as the "
                             "import grouped them, reach beyond the interval of their first "
                             "value, and each counts whole in that interval");
}

} // namespace

TrendAnalysis analyse_trend(const OpenStore &store, const TrendRequest &request)
{
    const std::lock_guard lock(analysis_lock());
    TrendAnalysis analysis;
    analysis.statistic_code = request.statistic_code;
    analysis.per_value = is_per_value_statistic(request.statistic_code);
    analysis.characteristic = store.characteristic(request.characteristic);
    // The settings by the time they hold from; the last is the record's own.
    const std::vector<PROCESS_LIMIT_SETTING> settings =
        settings_with(store, analysis.characteristic, request.overrides);
    if (request.overrides.any()) {
        analysis.characteristic = with_limits(analysis.characteristic, settings.back());
    }
    const PROCESS_CHARACTERISTIC_RECORD &characteristic = analysis.characteristic;
    const bool per_value = analysis.per_value;
    const StatisticName &statistic = statistic_of_code(request.statistic_code);
    const std::string name = characteristic.name;
    // Without them the capability library gives 0.0 for every interval.
    const CapabilityInputs inputs =
        capability_inputs(request.statistic_code, characteristic.characteristic_flags);
    if (!inputs.present) {
        throw DataError(std::string("no ") + statistic.meaning + " of " + name + ": it needs " +
                        inputs.needed + ", which " + name + " does not have");
    }
    analysis.key_time = stored_key_time(store, characteristic.characteristic_id);
    // Intervals in time end at the last stored key. Intervals in keys and the
    // elements of a per-value statistic make one request, which the library
    // ends where the stored data end, so they read the key (from the store's
    // span, a pass over every subgroup) only to say why a trend ended early.
    const bool in_time_windows = !per_value && !request.window.every.empty();
    const std::int32_t last_key = in_time_windows
                                      ? last_stored_key(store, characteristic.characteristic_id)
                                      : std::numeric_limits<std::int32_t>::max();
    // A per-value statistic without a count asks for every element there is.
    const bool every_element = per_value && request.interval_count == 0;
    TrendRequest asked = request;
    if (every_element) {
        const std::int32_t stored = element_count(store, characteristic, request.statistic_code);
        asked.interval_count = std::min(stored, largest_trend);
        if (stored > largest_trend) {
            analysis.notes.push_back("the first " + std::to_string(largest_trend) + " of the " +
                                     std::to_string(stored) + " elements of " + name +
                                     ", the most a trend has");
        }
    }
    const LimitedRequests limited =
        limited_requests(requests_of(asked, characteristic, analysis.key_time, last_key),
                         analysis.key_time, in_time_windows, settings, name);
    const std::vector<KeyRequest> &requests = limited.requests;
    const bool history = settings.size() > 1;
    if (history && !in_time_windows && is_capability_statistic(request.statistic_code)) {
        analysis.notes.push_back("the limits of " + name +
                                 " changed over time; intervals in keys use the latest, "
                                 "intervals in time (--every) those in force for each");
    }

    std::optional<IntervalMeansWatch> means;
    if (request.statistic_code == OLMTRD_STAT_MEAN) {
        means.emplace(characteristic, requests);
    }
    {
        // The records carry each piece's limits, or those of the request.
        std::optional<LimitsInUse> in_use;
        if (request.overrides.any() || history) {
            in_use.emplace(store, characteristic.characteristic_id);
        }
        const auto before = [&](std::size_t piece) {
            if (in_use) {
                in_use->use(settings[limited.setting_of[piece]]);
            }
        };
        analysis.elements =
            run_trend_requests(store, characteristic.characteristic_id, name,
                               request.statistic_code, requests, last_key, before, limited.padded);
    }
    analysis.notes.insert(analysis.notes.end(), limited.notes.begin(), limited.notes.end());
    const TrendElements &run = analysis.elements;
    const std::size_t delivered = run.size();
    for (std::size_t i = 0; i < delivered; ++i) {
        analysis.elements_with_result += run.has_result(i) ? 1 : 0;
    }
    if (analysis.elements_with_result == 0) {
        throw DataError(
            no_result_message(run, statistic, name, store.path(), requests, analysis.key_time));
    }
    if (delivered < run.asked && !every_element) {
        const std::int32_t stored_last_key =
            per_value || in_time_windows ? last_key
                                         : last_stored_key(store, characteristic.characteristic_id);
        analysis.notes.push_back(
            std::to_string(delivered) + " of the " + std::to_string(run.asked) +
            (per_value ? " elements" : " intervals") +
            " asked for: " + shortfall_reason(per_value, name, requests, stored_last_key));
    }

    // The values behind the elements: those the extraction read, or read
    // again after it, since the database library holds one selection at a
    // time.
    analysis.control = means ? means->control()
                             : trend_control(store, characteristic, request.statistic_code,
                                             static_cast<std::int64_t>(delivered));
    means.reset();
    if (history) {
        analysis.spec_limits = element_specification(analysis, settings);
    }
    if (analysis.in_time()) {
        note_straddling(store, analysis);
    }
    analysis.limits = element_limits(run, analysis.control);
    if (analysis.control.charted && analysis.limits.empty()) {
        analysis.notes.push_back("no control limits for " + name + ": " +
                                 (request.statistic_code == OLMTRD_STAT_INDIVIDUALS
                                      ? "the moving ranges need two values that differ"
                                      : "no subgroup holds two values that differ"));
    }
    // Only elements with a result have signals.
    for (const PointLimits &limits : analysis.limits) {
        analysis.points_beyond_limits += limits.beyond_limits ? 1 : 0;
        analysis.points_ending_run += limits.ends_run ? 1 : 0;
    }
    // The statistic's own chart with the limits kept for it, unless the
    // limits are recomputed.
    if (request.chart.asked() || (analysis.control.charted && request.chart.uses_kept_limits() &&
                                  has_kept_limits(store, analysis, ChartKind::own))) {
        analysis.chart = chart_of(store, analysis, request.chart);
        analysis.notes.insert(analysis.notes.end(), analysis.chart->notes.begin(),
                              analysis.chart->notes.end());
        if (!analysis.chart->kept_limits.empty()) {
            analysis.notes.push_back("the chart's limits: " + analysis.chart->limits_source);
        }
    }
    return analysis;
}

} // namespace zeptrend::spc
