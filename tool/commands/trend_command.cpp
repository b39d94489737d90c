// zeptrend trend: trend extractions through OLMTRD_PROC over a
// characteristic of a process store: per element its interval (in keys and,
// for time-based keys, in time) or its subgroup, count, result and control
// limits, then the extraction's summary.
#include "commands.h"
#include "control_limits.h"
#include "report_format.h"
#include "statistic_names.h"
#include "store_access.h"
#include "stored_selection.h"
#include "tool_errors.h"
#include "trend_chart.h"
#include "trend_control.h"
#include "trend_period.h"
#include "trend_run.h"

#include "zepTrend6.h"

#include <iostream>
#include <limits>
#include <optional>
#include <string>

namespace zeptrend {

namespace {

using zep_time::KeyTime;

// The intervals' ends are 32-bit interval keys, so the last must be one.
void check_interval_range(const TrendOptions &options)
{
    // Both terms are widened to 64 bits before the arithmetic, which could overflow in 32. A start
    // of 0 with 30000 intervals of width 100000 gives 3000000000, which is above 2147483647 and is
    // refused instead of wrapping to a negative key.
    const std::int64_t last_end = std::int64_t{options.first_start} +
                                  std::int64_t{options.interval_count} * options.interval_width;
    if (last_end > std::numeric_limits<int32_t>::max()) {
        throw UsageError("the intervals end at key " + std::to_string(last_end) +
                         ", beyond the largest interval key " +
                         std::to_string(std::numeric_limits<int32_t>::max()));
    }
}

// The largest interval key of the characteristic's subgroups, 0 without any.
std::int32_t last_stored_key(const OpenStore &store, std::int32_t characteristic_id)
{
    PROCESS_SUBGROUP_SPAN span{};
    // Only a negative return counts as a failure. A characteristic without subgroups is no error
    // here.
    if (GetSubgroupSpan(store.source(), characteristic_id, &span) < 0) {
        throw DataError(GetStoreError());
    }
    return span.last_interval_key;
}

// The requests that the options make: the elements of a per-value
// statistic, the intervals in time of --every, or the intervals in keys.
std::vector<KeyRequest> requests_of(const TrendOptions &options,
                                    const PROCESS_CHARACTERISTIC_RECORD &characteristic,
                                    const std::optional<KeyTime> &key_time, std::int32_t last_key)
{
    // This test comes first, so a per-value statistic ignores the interval options, --every
    // included; run_trend tells the cases apart in the same way. Its single request counts
    // elements from 0 in steps of 1, so the range check for keys has no part in it.
    if (is_per_value_statistic(options.statistic_code)) {
        return {{0, 1, options.interval_count}};
    }
    if (options.window.every.empty()) {
        check_interval_range(options);
        return {{options.first_start, options.interval_width, options.interval_count}};
    }
    if (!key_time) {
        throw UsageError(std::string("the interval keys of ") + characteristic.name +
                         " are not times (the store records no key unit for it); give "
                         "--start and --width in keys instead of --every and --from");
    }
    // The options are const, so the window is copied to take the interval count, which is kept
    // outside it.
    TimeWindow window = options.window;
    window.count = options.interval_count;
    return time_requests(*key_time, window, last_key, largest_array);
}

// What a capability index needs of the characteristic's specification
// limits and target, as the capability library forms it, and whether the
// characteristic's flags say that it has that; the other statistics need
// nothing of them.
struct CapabilityInputs {
    // The text in needed completes the sentence "it needs ..., which NAME does not have" in
    // run_trend, so it has to be a noun phrase. It is read only when present is false.
    bool present;
    const char *needed;
};

// One limit is enough for Cpk, but not for Cpmk: an upper limit alone passes the first and fails
// the second, which accepts it once a target is set too. Cpm asks for both limits but not for a
// target.
CapabilityInputs capability_inputs(int32_t code, int32_t flags)
{
    const bool upper = (flags & PROCESS_FLAG_UPPER_LIMIT) != 0;
    const bool lower = (flags & PROCESS_FLAG_LOWER_LIMIT) != 0;
    const bool target = (flags & PROCESS_FLAG_TARGET) != 0;
    switch (code) {
    case OLMTRD_STAT_CAPABILITY_A: // Cp
    case OLMTRD_STAT_CAPABILITY_E: // Cpm
        return {upper && lower, "both specification limits"};
    case OLMTRD_STAT_CAPABILITY_B: // Cpk
        return {upper || lower, "an upper or a lower specification limit"};
    case OLMTRD_STAT_CAPABILITY_C: // Cpu
        return {upper, "the upper specification limit"};
    case OLMTRD_STAT_CAPABILITY_D: // Cpl
        return {lower, "the lower specification limit"};
    case OLMTRD_STAT_CAPABILITY_F: // Cpmk
        return {(upper && lower) || (target && (upper || lower)),
                "both specification limits, or a target and one of them"};
    default:
        return {true, ""};
    }
}

// Means, standard deviations and values are in the characteristic's units.
bool in_units(int32_t code)
{
    // This relies on the order of the codes: each code up to that of the standard deviation counts
    // as being in units. The per-value statistics are asked for separately, so they need not lie
    // in that range.
    return code <= OLMTRD_STAT_STD_DEV || is_per_value_statistic(code);
}

bool is_capability_statistic(int32_t code)
{
    return code >= OLMTRD_STAT_CAPABILITY_A && code <= OLMTRD_STAT_CAPABILITY_E;
}

// A mean of a characteristic measured in mm gets " (mm)" after its name. A statistic that is not
// in units, or a characteristic with no unit, gets the bare name and no empty brackets.
std::string axis_label(const StatisticName &statistic, const PROCESS_CHARACTERISTIC_RECORD &record)
{
    return std::string(statistic.meaning) + (in_units(statistic.code) && record.unit[0] != '\0'
                                                 ? " (" + std::string(record.unit) + ")"
                                                 : "");
}

// Gives the moment at which the key's interval starts, so the end key of an interval yields the
// time at which that interval ends. A time that cannot be formatted becomes empty text and does
// not stop the report.
std::string time_text(const KeyTime &key_time, std::int32_t key)
{
    return zep_time::format_time_stamp(zep_time::key_start(key_time, key)).value_or("");
}

// The reason no element has a result.
std::string no_result_message(const TrendElements &run, const StatisticName &statistic,
                              const std::string &name, const std::string &store_path,
                              const std::vector<KeyRequest> &requests,
                              const std::optional<KeyTime> &key_time)
{
    if (is_per_value_statistic(run.statistic_code)) {
        return "no accepted value of " + name + " in " + store_path;
    }
    if (needs_three_values(run.statistic_code)) {
        return "no interval of " + name + " holds the 3 values that " + statistic.meaning +
               " needs";
    }
    // The range named in the message runs from the start of the first request to the end of the
    // last, so there must be at least one request, and they must be in key order.
    const std::int32_t from = requests.front().first_start;
    // The requests end within the interval keys.
    const auto to = static_cast<std::int32_t>(requests.back().end());
    return "no stored subgroup of " + name + " lies in the intervals from key " +
           std::to_string(from) + " to " + std::to_string(to) +
           (key_time ? " (" + time_text(*key_time, from) + " to " + time_text(*key_time, to) + ")"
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
    // With intervals that end at key 100, a last key of 60 means that the data ran out. A last key
    // of 100 or 150 means that later subgroups exist outside the intervals, because the end key no
    // longer belongs to them.
    return last_key < requests.back().end()
               ? "the subgroups of " + name + " end there"
               : "no subgroup of " + name + " lies in the later intervals";
}

// The control limits of each element, or none where sigma cannot be formed.
std::vector<PointLimits> element_limits(const TrendElements &run, const TrendControl &control)
{
    // Written as a negated comparison so that a NaN sigma is turned away along with 0; a plain
    // test for sigma <= 0 would let NaN through.
    if (!control.charted || !(control.sigma.sigma > 0.0)) {
        return {};
    }
    // Elements without a result are passed on as well, marked as such, because run_trend looks up
    // the limits by element number. Leaving them out would shift the limits of each element after
    // them.
    std::vector<ChartedValue> points;
    for (std::size_t i = 0; i < run.size(); ++i) {
        points.push_back({run.has_result(i), run.results[i], std::int64_t{run.counts[i]}});
    }
    return control_limits(points, control.centre, control.sigma.sigma);
}

} // namespace

// Whatever can rule the trend out beforehand is checked first: the specification limits, then the
// intervals. Then comes the extraction, then the values for the control limits, and last the
// tables and the chart, which share one loop over the elements. Errors are thrown before any
// output is built, while a shortened trend or missing limits only put a warning on standard error.
CommandOutput run_trend(const TrendOptions &options)
{
    const bool per_value = is_per_value_statistic(options.statistic_code);
    const OpenStore store(options.store_path);
    const PROCESS_CHARACTERISTIC_RECORD characteristic =
        store.characteristic(options.characteristic);
    const StatisticName &statistic = statistic_of_code(options.statistic_code);
    const std::string name = characteristic.name;
    // Without them the capability library gives 0.0 for every interval.
    const CapabilityInputs inputs =
        capability_inputs(options.statistic_code, characteristic.characteristic_flags);
    if (!inputs.present) {
        throw DataError(std::string("no ") + statistic.meaning + " of " + name + ": it needs " +
                        inputs.needed + ", which " + name + " does not have");
    }
    // Empty when the keys are not times. That is an error only for intervals in time; intervals in
    // keys then simply lack their time columns.
    const std::optional<KeyTime> key_time =
        stored_key_time(store, characteristic.characteristic_id);
    // Intervals in time end at the last stored key. Intervals in keys and the
    // elements of a per-value statistic make one request, which the library
    // ends where the stored data end, so they read the key (from the store's
    // span, a pass over every subgroup) only to say why a trend ended early.
    const bool in_time_windows = !per_value && !options.window.every.empty();
    // Where the span is not read, the largest 32-bit key is used, so that no request can seem to
    // reach past the stored data.
    const std::int32_t last_key = in_time_windows
                                      ? last_stored_key(store, characteristic.characteristic_id)
                                      : std::numeric_limits<std::int32_t>::max();
    const std::vector<KeyRequest> requests =
        requests_of(options, characteristic, key_time, last_key);

    // Has to exist before the extraction runs, because its control values come from what the
    // extraction reads. For other statistics it stays empty, and trend_control gets the values
    // afterwards.
    std::optional<IntervalMeansWatch> means;
    if (options.statistic_code == OLMTRD_STAT_MEAN) {
        means.emplace(characteristic, requests);
    }
    const TrendElements run = run_trend_requests(store, characteristic.characteristic_id, name,
                                                 options.statistic_code, requests, last_key);
    const std::size_t delivered = run.size();
    // An element can be delivered without a result, such as an empty interval between filled ones,
    // so this count can be lower than the number delivered. Only when it is 0 is the trend an
    // error.
    std::int64_t formed = 0;
    for (std::size_t i = 0; i < delivered; ++i) {
        formed += run.has_result(i) ? 1 : 0;
    }
    if (formed == 0) {
        throw DataError(
            no_result_message(run, statistic, name, options.store_path, requests, key_time));
    }
    if (delivered < run.asked) {
        // For a per-value statistic shortfall_reason does not look at the key, and for intervals
        // in time the real key is already known. Only intervals in keys cost the extra pass over
        // the subgroups, and only once the trend has turned out short.
        const std::int32_t stored_last_key =
            per_value || in_time_windows
                ? last_key
                : last_stored_key(store, characteristic.characteristic_id);
        std::cerr << "zeptrend: " << delivered << " of the " << run.asked
                  << (per_value ? " elements" : " intervals") << " asked for: "
                  << shortfall_reason(per_value, name, requests, stored_last_key) << '\n';
    }

    // The values behind the elements: those the extraction read, or read
    // again after it, since the database library holds one selection at a
    // time.
    const TrendControl control =
        means ? means->control()
              : trend_control(store, characteristic, options.statistic_code,
                              static_cast<std::int64_t>(delivered));
    // An empty vector is the sign, from here on, that there are no limits. Otherwise limits[i]
    // belongs to element i.
    const std::vector<PointLimits> limits = element_limits(run, control);
    // A charted statistic without limits is still reported: the limit columns stay and their cells
    // are empty. Statistics that are not charted at all get no warning.
    if (control.charted && limits.empty()) {
        std::cerr << "zeptrend: no control limits for " << name << ": "
                  << (options.statistic_code == OLMTRD_STAT_INDIVIDUALS
                          ? "the moving ranges need two values that differ"
                          : "no subgroup holds two values that differ")
                  << '\n';
    }
    // Intervals given in keys get times too when the keys stand for times. Elements of a per-value
    // statistic are single values, not intervals, so they get none.
    const bool in_time = key_time.has_value() && !per_value;

    Table elements{"elements",
                   std::string("Trend of ") + statistic.meaning + " of " + name,
                   TableLayout::rows,
                   {},
                   {}};
    // The columns depend on the same three conditions as the cells in the loop below, and both
    // must change together. Charted intervals in time have 11 columns: element, start, end, two
    // times, count, result and four for the limits. A per-value statistic without a control chart
    // has 5.
    elements.columns.push_back({"element", "Element"});
    if (per_value) {
        elements.columns.push_back({"subgroup", "Subgroup"});
        elements.columns.push_back({"recorded_at", "Recorded at"});
    } else {
        elements.columns.push_back({"start", "Start"});
        elements.columns.push_back({"end", "End"});
    }
    if (in_time) {
        elements.columns.push_back({"start_time", "From"});
        elements.columns.push_back({"end_time", "To"});
    }
    elements.columns.push_back({"count", "Count"});
    elements.columns.push_back({"result", statistic.meaning});
    if (control.charted) {
        elements.columns.push_back({"lcl", "LCL"});
        elements.columns.push_back({"ucl", "UCL"});
        elements.columns.push_back({"beyond_limits", "Beyond"});
        elements.columns.push_back({"run_of_8", "Run of 8"});
    }

    TrendChartInput chart;
    chart.title = std::string("Trend of ") + statistic.meaning + " of " + name;
    chart.x_label = per_value ? "element"
                    : in_time ? "interval start (UTC)"
                              : "interval start (interval key)";
    chart.y_label = axis_label(statistic, characteristic);
    chart.legend = statistic.meaning;
    chart.time_axis = in_time;
    std::int64_t beyond = 0;
    std::int64_t runs_ended = 0;
    for (std::size_t i = 0; i < delivered; ++i) {
        const bool result_formed = run.has_result(i);
        // The braces make a row of one cell that holds the element number, counted from 1.
        // Parentheses would make a row of i + 1 empty cells.
        std::vector<Cell> row{static_cast<std::int64_t>(i + 1)};
        if (per_value) {
            // The sources can be fewer than the elements, so the index is checked first, and an
            // element without a source gets two empty cells.
            const ElementSource *source =
                i < control.sources.size() ? &control.sources[i] : nullptr;
            row.push_back(source ? Cell(std::int64_t{source->subgroup_id}) : Cell());
            row.push_back(source ? Cell(source->recorded_at) : Cell());
        } else {
            row.emplace_back(std::int64_t{run.starts[i]});
            row.emplace_back(std::int64_t{run.ends[i]});
        }
        if (in_time) {
            row.emplace_back(time_text(*key_time, run.starts[i]));
            row.emplace_back(time_text(*key_time, run.ends[i]));
        }
        row.emplace_back(std::int64_t{run.counts[i]});
        row.push_back(cell_if(result_formed, run.results[i]));
        if (control.charted) {
            // An element without a result was not judged, so its four cells stay empty; false
            // would claim that it was found within the limits. The same condition keeps it out of
            // the two totals.
            const bool limited = !limits.empty() && result_formed;
            row.push_back(limited ? Cell(limits[i].lower) : Cell());
            row.push_back(limited ? Cell(limits[i].upper) : Cell());
            row.push_back(limited ? Cell(limits[i].beyond_limits) : Cell());
            row.push_back(limited ? Cell(limits[i].ends_run) : Cell());
            beyond += limited && limits[i].beyond_limits ? 1 : 0;
            runs_ended += limited && limits[i].ends_run ? 1 : 0;
        }
        elements.rows.push_back(std::move(row));

        // The values set here hold for a per-value statistic: element 1 is put at x = 1 and
        // reaches half a step to each side, so neighbouring elements meet.
        double x = static_cast<double>(i + 1);
        double half_width = 0.5;
        if (in_time) {
            const auto from = static_cast<double>(zep_time::key_start(*key_time, run.starts[i]));
            const auto to = static_cast<double>(zep_time::key_start(*key_time, run.ends[i]));
            // The x value is the start of the interval, not its middle, as the axis label says. A
            // one-hour interval gets a half width of 1800 seconds.
            x = from;
            half_width = (to - from) / 2.0;
        } else if (!per_value) {
            x = static_cast<double>(run.starts[i]);
            // An interval from key 100 to key 150 gets x = 100 and a half width of 25.
            half_width = static_cast<double>(run.ends[i] - run.starts[i]) / 2.0;
        }
        // The three vectors grow together, also for an element without a result, whose number in
        // results is no result. The entry in present tells the chart which points count.
        chart.points.push_back({x, run.results[i]});
        chart.half_widths.push_back(half_width);
        chart.present.push_back(result_formed);
    }

    Table summary{"summary",
                  "Summary",
                  TableLayout::fields,
                  {{"characteristic", "Characteristic"},
                   {"statistic", "Statistic"},
                   {"subgroups", "Subgroups read"},
                   {"values", "Values read"},
                   {"values_used", "Values in the series"},
                   {"elements", "Elements delivered"},
                   {"elements_with_result", "Elements with a result"},
                   {"minimum", "Minimum"},
                   {"maximum", "Maximum"}},
                  {{name, std::string(statistic.name), std::int64_t{run.subgroups_read},
                    std::int64_t{run.values_read}, run.value_total,
                    static_cast<std::int64_t>(delivered), formed, run.minimum, run.maximum}}};
    if (control.charted) {
        const bool limited = !limits.empty();
        // These five columns and the five fields pushed below must stay in the same order, as the
        // summary's single row is matched to them by position.
        summary.columns.insert(summary.columns.end(), {{"centre_line", "Centre line (CL)"},
                                                       {"sigma", "Sigma estimate"},
                                                       {"sigma_method", "Sigma from"},
                                                       {"beyond_limits", "Points beyond limits"},
                                                       {"runs_of_8", "Points ending a run of 8"}});
        std::vector<Cell> &fields = summary.rows.front();
        // The centre line is shown even when sigma could not be formed. Sigma and the two totals
        // are then empty, because a total of 0 would read as if every point had been checked and
        // passed.
        fields.push_back(control.centre);
        fields.push_back(cell_if(limited, control.sigma.sigma));
        fields.push_back(std::string(control.method));
        fields.push_back(limited ? Cell(beyond) : Cell());
        fields.push_back(limited ? Cell(runs_ended) : Cell());
        chart.centre = control.centre;
        chart.limits = limits;
    }
    // Specification limits apply to single values and can be drawn beside values and means. A
    // standard deviation has the same unit but measures spread, so a limit on its axis would mean
    // nothing.
    chart.with_specification =
        in_units(options.statistic_code) && options.statistic_code != OLMTRD_STAT_STD_DEV;
    if (is_capability_statistic(options.statistic_code)) {
        chart.reference = options.capability_reference;
        chart.reference_name = statistic.meaning;
    }

    CommandOutput output;
    output.report.tables = {std::move(elements), std::move(summary)};
    output.chart = trend_chart(chart, characteristic);
    return output;
}

} // namespace zeptrend
