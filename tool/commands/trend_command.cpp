// zeptrend trend: one trend extraction through OLMTRD_PROC over a
// characteristic of a process store: per element its interval, count and
// result, then the extraction's summary.
#include "commands.h"
#include "control_limits.h"
#include "report_format.h"
#include "statistic_names.h"
#include "store_access.h"
#include "tool_errors.h"
#include "trend_chart.h"
#include "trend_control.h"

#include "busy_indicator.h"
#include "zepTrend6.h"

#include <iostream>
#include <limits>
#include <string>

namespace zeptrend {

namespace {

struct Extraction {
    OLMTRD_TREND_REQUEST request{};
    OLMTRD_TREND_SUMMARY summary{};
    std::vector<double> results;
    std::vector<int32_t> counts;
    std::vector<int32_t> interval_ends;
    int32_t outcome = 0;
};

// The intervals' ends are 32-bit interval keys, so the last must be one.
void check_interval_range(const TrendOptions &options)
{
    const std::int64_t last_end = std::int64_t{options.first_start} +
                                  std::int64_t{options.interval_count} * options.interval_width;
    if (last_end > std::numeric_limits<int32_t>::max()) {
        throw UsageError("the intervals end at key " + std::to_string(last_end) +
                         ", beyond the largest interval key " +
                         std::to_string(std::numeric_limits<int32_t>::max()));
    }
}

Extraction extract(const OpenStore &store, int32_t characteristic_id, const TrendOptions &options)
{
    Extraction run;
    const auto size = static_cast<std::size_t>(options.interval_count);
    run.results.assign(size, 0.0);
    run.counts.assign(size, 0);
    run.interval_ends.assign(size, 0);
    run.request.first_start = options.first_start;
    run.request.interval_width = options.interval_width;
    run.request.interval_count = options.interval_count;
    run.request.statistic_code = options.statistic_code;
    // The store handle is the source and the characteristic id the first
    // selector; 0 as the second selector takes all of its subgroups.
    run.outcome =
        OLMTRD_PROC(0, store.source(), characteristic_id, 0, run.results.data(), run.counts.data(),
                    run.interval_ends.data(), &run.summary, &run.request);
    return run;
}

// An element has a result when values went into it and, for the standard
// deviation and the capability indices, at least the three that they need;
// otherwise the library leaves or writes a 0 that is no result.
bool has_result(const Extraction &run, std::size_t element)
{
    const int32_t count = run.counts[element];
    return needs_three_values(run.request.statistic_code) ? count >= 3 : count > 0;
}

// What a capability index needs of the characteristic's specification
// limits and target, as the capability library forms it, and whether the
// characteristic's flags say that it has that; the other statistics need
// nothing of them.
struct CapabilityInputs {
    bool present;
    const char *needed;
};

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

// Why a trend came back without data. The database library says why it
// refused the selection or its entries (a limit, memory, the store itself);
// without a message of its own the selection was empty.
std::string no_data_message(const std::string &name, const std::string &store_path)
{
    const std::string store_message = GetStoreError();
    if (!store_message.empty()) {
        return "no trend of " + name + " from " + store_path + ": " + store_message;
    }
    return "no stored data for " + name + " in " + store_path;
}

// The library adds stored counts in 32 bits, as a 32-bit host does; stored
// counts near 2^31 wrap that sum below zero, and such a count is no count.
void check_counts(const Extraction &run, std::size_t delivered)
{
    constexpr const char *wrapped = " wrapped past the 32-bit range (stored counts too large)";
    for (std::size_t i = 0; i < delivered; ++i) {
        if (run.counts[i] < 0) {
            throw DataError("the count of element " + std::to_string(i + 1) + wrapped);
        }
    }
    if (run.summary.value_total < 0) {
        throw DataError(std::string("the number of values in the series") + wrapped);
    }
}

// Means, standard deviations and values are in the characteristic's units.
bool in_units(int32_t code)
{
    return code <= OLMTRD_STAT_STD_DEV || is_per_value_statistic(code);
}

bool is_capability_statistic(int32_t code)
{
    return code >= OLMTRD_STAT_CAPABILITY_A && code <= OLMTRD_STAT_CAPABILITY_E;
}

std::string axis_label(const StatisticName &statistic, const PROCESS_CHARACTERISTIC_RECORD &record)
{
    return std::string(statistic.meaning) + (in_units(statistic.code) && record.unit[0] != '\0'
                                                 ? " (" + std::string(record.unit) + ")"
                                                 : "");
}

// The reason no element has a result.
std::string no_result_message(const TrendOptions &options, const StatisticName &statistic,
                              const std::string &name, const Extraction &run)
{
    if (is_per_value_statistic(options.statistic_code)) {
        return "no accepted value of " + name + " in " + options.store_path;
    }
    if (needs_three_values(options.statistic_code)) {
        return "no interval of " + name + " holds the 3 values that " + statistic.meaning +
               " needs";
    }
    return "no stored subgroup of " + name + " lies in the intervals from key " +
           std::to_string(options.first_start) + " to " + std::to_string(run.interval_ends.back());
}

// The control limits of each element, or none where sigma cannot be formed.
std::vector<PointLimits> element_limits(const Extraction &run, const TrendControl &control,
                                        std::size_t delivered)
{
    if (!control.charted || !(control.sigma.sigma > 0.0)) {
        return {};
    }
    std::vector<ChartedValue> points;
    for (std::size_t i = 0; i < delivered; ++i) {
        points.push_back({has_result(run, i), run.results[i], std::int64_t{run.counts[i]}});
    }
    return control_limits(points, control.centre, control.sigma.sigma);
}

} // namespace

CommandOutput run_trend(const TrendOptions &options)
{
    const bool per_value = is_per_value_statistic(options.statistic_code);
    if (!per_value) {
        check_interval_range(options);
    }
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

    const Extraction run = extract(store, characteristic.characteristic_id, options);
    if (run.outcome == 0) {
        if (WasCancelRequested() == 1) {
            throw Cancelled();
        }
        throw DataError(no_data_message(name, options.store_path));
    }
    const auto delivered = static_cast<std::size_t>(run.request.interval_count);
    check_counts(run, delivered);
    std::int64_t formed = 0;
    for (std::size_t i = 0; i < delivered; ++i) {
        formed += has_result(run, i) ? 1 : 0;
    }
    if (formed == 0) {
        throw DataError(no_result_message(options, statistic, name, run));
    }

    if (delivered < static_cast<std::size_t>(options.interval_count)) {
        std::cerr << "zeptrend: " << delivered << " of the " << options.interval_count
                  << (per_value ? " elements" : " intervals") << " asked for: the "
                  << (per_value ? "accepted values" : "subgroups") << " of " << name
                  << " end there\n";
    }

    // The values behind the elements, read again after the extraction: the
    // database library holds one selection at a time.
    const TrendControl control =
        trend_control(store, characteristic, options, static_cast<std::int64_t>(delivered));
    const std::vector<PointLimits> limits = element_limits(run, control, delivered);
    if (control.charted && limits.empty()) {
        std::cerr << "zeptrend: no control limits for " << name << ": "
                  << (per_value && options.statistic_code == OLMTRD_STAT_INDIVIDUALS
                          ? "the moving ranges need two values that differ"
                          : "no subgroup holds two values that differ")
                  << '\n';
    }

    Table elements{"elements",
                   std::string("Trend of ") + statistic.meaning + " of " + name,
                   TableLayout::rows,
                   {},
                   {}};
    elements.columns.push_back({"element", "Element"});
    if (per_value) {
        elements.columns.push_back({"subgroup", "Subgroup"});
        elements.columns.push_back({"recorded_at", "Recorded at"});
    } else {
        elements.columns.push_back({"start", "Start"});
        elements.columns.push_back({"end", "End"});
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
    chart.x_label = per_value ? "element" : "interval start (interval key)";
    chart.y_label = axis_label(statistic, characteristic);
    chart.legend = statistic.meaning;
    chart.spacing = per_value ? 1.0 : static_cast<double>(run.request.interval_width);
    std::int64_t beyond = 0;
    std::int64_t runs_ended = 0;
    for (std::size_t i = 0; i < delivered; ++i) {
        const bool result_formed = has_result(run, i);
        const std::int64_t start =
            std::int64_t{run.request.first_start} +
            static_cast<std::int64_t>(i) * std::int64_t{run.request.interval_width};
        std::vector<Cell> row{static_cast<std::int64_t>(i + 1)};
        if (per_value) {
            const ElementSource *source =
                i < control.sources.size() ? &control.sources[i] : nullptr;
            row.push_back(source ? Cell(std::int64_t{source->subgroup_id}) : Cell());
            row.push_back(source ? Cell(source->recorded_at) : Cell());
        } else {
            row.emplace_back(start);
            row.emplace_back(std::int64_t{run.interval_ends[i]});
        }
        row.emplace_back(std::int64_t{run.counts[i]});
        row.push_back(cell_if(result_formed, run.results[i]));
        if (control.charted) {
            const bool limited = !limits.empty() && result_formed;
            row.push_back(limited ? Cell(limits[i].lower) : Cell());
            row.push_back(limited ? Cell(limits[i].upper) : Cell());
            row.push_back(limited ? Cell(limits[i].beyond_limits) : Cell());
            row.push_back(limited ? Cell(limits[i].ends_run) : Cell());
            beyond += limited && limits[i].beyond_limits ? 1 : 0;
            runs_ended += limited && limits[i].ends_run ? 1 : 0;
        }
        elements.rows.push_back(std::move(row));
        chart.points.push_back(
            {per_value ? static_cast<double>(i + 1) : static_cast<double>(start), run.results[i]});
        chart.present.push_back(result_formed);
    }

    // Copies: the summary's doubles lie on 4-byte boundaries, where no
    // reference to a double may point.
    const double minimum = run.summary.minimum;
    const double maximum = run.summary.maximum;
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
                  {{name, std::string(statistic.name), std::int64_t{run.request.subgroups_read},
                    std::int64_t{run.request.values_read}, std::int64_t{run.summary.value_total},
                    std::int64_t{run.request.interval_count}, formed, minimum, maximum}}};
    if (control.charted) {
        const bool limited = !limits.empty();
        summary.columns.insert(summary.columns.end(),
                               {{"centre_line", "Centre line (CL)"},
                                {"sigma", "Sigma estimate"},
                                {"sigma_method", "Sigma from"},
                                {"beyond_limits", "Points beyond limits"},
                                {"runs_of_8", "Points ending a run of 8"}});
        std::vector<Cell> &fields = summary.rows.front();
        fields.push_back(control.centre);
        fields.push_back(cell_if(limited, control.sigma.sigma));
        fields.push_back(std::string(control.method));
        fields.push_back(limited ? Cell(beyond) : Cell());
        fields.push_back(limited ? Cell(runs_ended) : Cell());
        chart.centre = control.centre;
        chart.limits = limits;
    }
    chart.with_specification = in_units(options.statistic_code) &&
                               options.statistic_code != OLMTRD_STAT_STD_DEV;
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
