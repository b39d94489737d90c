// zeptrend trend: trend extractions through OLMTRD_PROC over a
// characteristic of a process store, analysed by the SPC library: per
// element its interval (in keys and, for time-based keys, in time) or its
// subgroup, count, result and control limits, then the extraction's summary,
// and the chart of them.
#include "chart/trend_chart.h"
#include "chart_columns.h"
#include "chart_panels.h"
#include "commands.h"
#include "spc/kept_limits.h"
#include "spc/statistic_names.h"
#include "spc/store_access.h"
#include "spc/trend_analysis.h"
#include "spc/trend_period.h"

#include "tool_errors.h"
#include "zepTrend6.h"

#include <cmath>
#include <string>

namespace zeptrend {

namespace {

// The unit is added only where the statistic is measured in it and the characteristic has one:
// with the unit "g", a mean's label ends in " (g)", while an index without a unit gets its meaning
// alone.
std::string axis_label(const spc::StatisticName &statistic,
                       const PROCESS_CHARACTERISTIC_RECORD &record)
{
    return std::string(statistic.meaning) +
           (spc::is_in_characteristic_units(statistic.code) && record.unit[0] != '\0'
                ? " (" + std::string(record.unit) + ")"
                : "");
}

// Copies only what the analysis needs. The store path, the capability reference and the choice of
// specification lines stay in TrendOptions, where run_trend uses them itself.
spc::TrendRequest request_of(const TrendOptions &options)
{
    spc::TrendRequest request;
    request.characteristic = options.characteristic;
    request.statistic_code = options.statistic_code;
    request.first_start = options.first_start;
    request.interval_width = options.interval_width;
    request.interval_count = options.interval_count;
    request.window = options.window;
    request.overrides = options.overrides;
    request.chart = options.chart;
    return request;
}

// "Trend of Cpk of fill_weight": for a capability index with the sigma it is
// formed from, since a capability study's Cpk uses another.
std::string trend_title(const spc::TrendAnalysis &analysis, const spc::StatisticName &statistic)
{
    return std::string("Trend of ") + statistic.meaning + " of " + analysis.characteristic.name +
           (spc::is_capability_statistic(statistic.code)
                ? " (sigma: each interval's own standard deviation)"
                : "");
}

Cell optional_cell(const std::optional<double> &value) { return value ? Cell(*value) : Cell(); }

// Where the limits changed over time, the limits in force for each element;
// where subgroups straddle their intervals, how many did in each.
void add_history_columns(Table &elements, const spc::TrendAnalysis &analysis)
{
    // An empty vector means that there is nothing to show, and the columns are left out. Otherwise
    // it is indexed by row, so it must hold an entry for each element; a limit that is not set at
    // an element gives an empty cell.
    if (!analysis.spec_limits.empty()) {
        elements.columns.insert(elements.columns.end(), {{"lsl", "LSL"}, {"usl", "USL"}});
        for (std::size_t i = 0; i < elements.rows.size(); ++i) {
            elements.rows[i].push_back(optional_cell(analysis.spec_limits[i].lower_limit));
            elements.rows[i].push_back(optional_cell(analysis.spec_limits[i].upper_limit));
        }
    }
    if (!analysis.straddling.empty()) {
        elements.columns.push_back({"straddling", "Straddling"});
        for (std::size_t i = 0; i < elements.rows.size(); ++i) {
            elements.rows[i].push_back(std::int64_t{analysis.straddling[i]});
        }
    }
}

// Builds the headings first and then the rows, each under the same conditions and in the same
// order: element, source or interval, times, count, result, limits. A new optional column needs
// its condition in both halves, or the later cells slide under the wrong headings.
Table elements_table(const spc::TrendAnalysis &analysis, const spc::StatisticName &statistic)
{
    const spc::TrendElements &run = analysis.elements;
    const spc::TrendControl &control = analysis.control;
    const std::vector<spc::PointLimits> &limits = analysis.limits;
    const bool per_value = analysis.per_value;
    const bool in_time = analysis.in_time();
    Table elements{"elements", trend_title(analysis, statistic), TableLayout::rows, {}, {}};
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
    // A chart beyond the statistic's own brings its own limits.
    const bool own_limits = control.charted && !analysis.chart;
    if (own_limits) {
        elements.columns.push_back({"lcl", "LCL"});
        elements.columns.push_back({"ucl", "UCL"});
        elements.columns.push_back({"beyond_limits", "Beyond"});
        elements.columns.push_back({"run_of_8", "Run of 8"});
    }
    for (std::size_t i = 0; i < run.size(); ++i) {
        const bool result_formed = run.has_result(i);
        // Elements are numbered from 1 in the table, while the vectors are indexed from 0.
        std::vector<Cell> row{static_cast<std::int64_t>(i + 1)};
        if (per_value) {
            // `sources` may be shorter than the series. An element beyond its end gets two empty
            // cells, which keeps the row as wide as the headings.
            const spc::ElementSource *source =
                i < control.sources.size() ? &control.sources[i] : nullptr;
            row.push_back(source ? Cell(std::int64_t{source->subgroup_id}) : Cell());
            row.push_back(source ? Cell(source->recorded_at) : Cell());
        } else {
            row.emplace_back(std::int64_t{run.starts[i]});
            row.emplace_back(std::int64_t{run.ends[i]});
        }
        if (in_time) {
            // Dereferencing key_time relies on in_time() being true only when a key time is set.
            row.emplace_back(spc::key_time_text(*analysis.key_time, run.starts[i]));
            row.emplace_back(spc::key_time_text(*analysis.key_time, run.ends[i]));
        }
        row.emplace_back(std::int64_t{run.counts[i]});
        // An element without a result still gets its row, with its count and an empty result cell,
        // so the gap stays visible and the numbering unbroken.
        row.push_back(cell_if(result_formed, run.results[i]));
        if (own_limits) {
            // A charted statistic can still have no limits, and an element may have no result. In
            // both cases four empty cells are added, because the headings were already added for
            // the whole table.
            const bool limited = !limits.empty() && result_formed;
            row.push_back(limited ? Cell(limits[i].lower) : Cell());
            row.push_back(limited ? Cell(limits[i].upper) : Cell());
            row.push_back(limited ? Cell(limits[i].beyond_limits) : Cell());
            row.push_back(limited ? Cell(limits[i].ends_run) : Cell());
        }
        elements.rows.push_back(std::move(row));
    }
    // Has to follow the loop, since it appends cells to rows that must already exist. The chart's
    // own columns come after these.
    add_history_columns(elements, analysis);
    if (analysis.chart) {
        add_chart_columns(elements, analysis);
    }
    return elements;
}

Table summary_table(const spc::TrendAnalysis &analysis, const spc::StatisticName &statistic)
{
    const spc::TrendElements &run = analysis.elements;
    const spc::TrendControl &control = analysis.control;
    // A table of fields: one row whose cells match the columns by position. The optional parts
    // below extend the columns and that same row together.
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
                  {{std::string(analysis.characteristic.name), std::string(statistic.name),
                    std::int64_t{run.subgroups_read}, std::int64_t{run.values_read},
                    run.value_total, static_cast<std::int64_t>(run.size()),
                    analysis.elements_with_result, run.minimum, run.maximum}}};
    if (control.charted) {
        // The centre line and the method are shown for a charted statistic even without limits;
        // sigma and the two point counts are left empty then, since a count of 0 would read as a
        // series that was checked and found within its limits.
        const bool limited = !analysis.limits.empty();
        summary.columns.insert(summary.columns.end(), {{"centre_line", "Centre line (CL)"},
                                                       {"sigma", "Sigma estimate"},
                                                       {"sigma_method", "Sigma from"},
                                                       {"beyond_limits", "Points beyond limits"},
                                                       {"runs_of_8", "Points ending a run of 8"}});
        std::vector<Cell> &fields = summary.rows.front();
        fields.push_back(control.centre);
        fields.push_back(cell_if(limited, control.sigma.sigma));
        fields.push_back(std::string(control.method));
        fields.push_back(limited ? Cell(analysis.points_beyond_limits) : Cell());
        fields.push_back(limited ? Cell(analysis.points_ending_run) : Cell());
    }
    if (analysis.chart) {
        add_chart_fields(summary, *analysis.chart);
    }
    return summary;
}

// The chart's elements: interval statistics at their intervals' starts, in
// keys or in time, with limits held over each interval's width; per-value
// statistics at their element numbers.
// The time stamps of a per-value statistic's elements in seconds, when the
// keys count time and every element has one; empty otherwise, and the chart
// numbers its elements.
std::vector<double> recorded_times(const spc::TrendAnalysis &analysis)
{
    std::vector<double> times;
    const auto &sources = analysis.control.sources;
    // The times are used for all elements or for none. A single element without a source, or with
    // a time stamp that cannot be parsed, returns an empty vector, because times and element
    // numbers cannot share one axis.
    if (!analysis.key_time || sources.size() < analysis.elements.size()) {
        return {};
    }
    for (std::size_t i = 0; i < analysis.elements.size(); ++i) {
        const std::optional<std::int64_t> seconds =
            zep_time::parse_time_stamp(sources[i].recorded_at);
        if (!seconds) {
            return {};
        }
        times.push_back(static_cast<double>(*seconds));
    }
    return times;
}

// Half the distance from element `i` to the nearest element at another
// time: the width over which its limits are drawn.
double half_gap(const std::vector<double> &times, std::size_t i)
{
    // Later elements are searched first, and earlier ones only if no later one has a different
    // time. For times 10, 10, 40, 100 the second element gives (40 - 10) / 2 = 15, and the last,
    // which has nothing after it, (100 - 40) / 2 = 30. Repeated times are skipped, as they would
    // give no width. If all times are equal the result is 0.
    double gap = 0.0;
    for (std::size_t j = i + 1; j < times.size() && gap == 0.0; ++j) {
        gap = times[j] - times[i];
    }
    for (std::size_t j = i; j-- > 0 && gap == 0.0;) {
        gap = times[i] - times[j];
    }
    // Elements need not be in order of time, so the difference can be negative; the width must not
    // be.
    return std::abs(gap) / 2.0;
}

TrendChartInput chart_input(const spc::TrendAnalysis &analysis, const spc::StatisticName &statistic,
                            double capability_reference)
{
    const spc::TrendElements &run = analysis.elements;
    const bool per_value = analysis.per_value;
    const bool in_time = analysis.in_time();
    TrendChartInput chart;
    chart.title = trend_title(analysis, statistic);
    // Whether this vector is empty decides the axis label, the kind of axis and each element's
    // position below, so the three agree.
    const std::vector<double> recorded =
        per_value ? recorded_times(analysis) : std::vector<double>{};
    chart.x_label = !recorded.empty() ? "recorded at (UTC)"
                    : per_value       ? "element"
                    : in_time         ? "interval start (UTC)"
                                      : "interval start (interval key)";
    chart.y_label = axis_label(statistic, analysis.characteristic);
    chart.legend = statistic.meaning;
    chart.time_axis = in_time || !recorded.empty();
    for (std::size_t i = 0; i < run.size(); ++i) {
        // The position for a per-value statistic without usable times. With half a unit to each
        // side, the limits of element 1 span 0.5 to 1.5 and those of element 2 span 1.5 to 2.5, so
        // they join without a gap.
        double x = static_cast<double>(i + 1);
        double half_width = 0.5;
        if (!recorded.empty()) {
            x = recorded[i];
            half_width = half_gap(recorded, i);
        } else if (in_time) {
            const zep_time::KeyTime &key_time = *analysis.key_time;
            // Both keys are converted to time before the difference is taken, so the width is in
            // the axis's own unit. An interval whose start and end lie 3600 seconds apart gets a
            // half width of 1800.
            const auto from = static_cast<double>(zep_time::key_start(key_time, run.starts[i]));
            const auto to = static_cast<double>(zep_time::key_start(key_time, run.ends[i]));
            x = from;
            half_width = (to - from) / 2.0;
        } else if (!per_value) {
            // Without a key time the axis counts interval keys: an interval from 100 to 110 is
            // placed at 100 with a half width of 5.
            x = static_cast<double>(run.starts[i]);
            half_width = static_cast<double>(run.ends[i] - run.starts[i]) / 2.0;
        }
        // Points, half widths and presence flags grow together, one each per element. An element
        // without a result is still added, marked as not present, so that the index also fits
        // `limits` and `spec_limits`.
        chart.points.push_back({x, run.results[i]});
        chart.half_widths.push_back(half_width);
        chart.present.push_back(run.has_result(i));
    }
    if (analysis.control.charted) {
        chart.centre = analysis.control.centre;
        chart.limits = analysis.limits;
    }
    // A standard deviation shares the characteristic's unit but measures spread, not position, so
    // limits and target of the characteristic would mean nothing on its axis.
    chart.with_specification =
        spc::is_in_characteristic_units(statistic.code) && statistic.code != OLMTRD_STAT_STD_DEV;
    // Only a capability index has a reference value to be compared with, and the line is named
    // after the index.
    if (spc::is_capability_statistic(statistic.code)) {
        chart.reference = capability_reference;
        chart.reference_name = statistic.meaning;
    }
    chart.spec_limits = analysis.spec_limits;
    chart.captions = analysis.notes;
    return chart;
}

} // namespace

// Keeps the chart's limits with the characteristic and says so.
void keep_limits(const std::string &store_path, spc::TrendAnalysis &analysis)
{
    // The analysis must have a chart, which is dereferenced below. The record is formed from the
    // finished analysis, so this cannot run before analyse_trend has returned.
    const PROCESS_CHART_LIMITS record = spc::limits_to_keep(analysis);
    // An id of 0 reports failure. The exception is thrown before the analysis is changed, so no
    // text claims that limits were kept when they were not.
    const std::int32_t id = StoreChartLimits(store_path.c_str(), &record);
    if (id == 0) {
        throw DataError(GetStoreError());
    }
    spc::ChartAnalysis &chart = *analysis.chart;
    // An empty effective_from means that the limits hold without a starting time, and the sentence
    // then says "for every element".
    const std::string from = record.effective_from[0] != '\0'
                                 ? std::string(" from ") + record.effective_from + " on"
                                 : std::string(" for every element");
    const std::string kept = "limits kept with " + std::string(analysis.characteristic.name) +
                             " as id " + std::to_string(id) + ": the " + chart.name +
                             " of later trends uses them" + from;
    // The origin of the limits is kept and the new text added after a semicolon; the parentheses
    // are needed, as + binds more tightly than the conditional operator.
    chart.limits_source =
        (chart.limits_source.empty() ? "computed from this trend" : chart.limits_source) + "; " +
        kept;
    // The same sentence goes to the notes, which become both the command's notes and the chart's
    // captions.
    analysis.notes.push_back(kept);
}

CommandOutput run_trend(const TrendOptions &options)
{
    TrendOptions asked = options;
    // The analysis has to know beforehand that its chart's limits are to be kept, hence the
    // changed copy of the options.
    asked.chart.to_keep = options.store_limits;
    // The lambda limits the life of the OpenStore to the reading: it is gone before keep_limits
    // passes the same path to StoreChartLimits, and only the analysis is returned.
    spc::TrendAnalysis analysis = [&] {
        const spc::OpenStore store(options.store_path);
        return spc::analyse_trend(store, request_of(asked));
    }();
    // Comes before the tables, notes and chart are built, because it changes the source of the
    // limits and adds a note, and all output below is taken from the analysis as it then stands.
    if (options.store_limits) {
        keep_limits(options.store_path, analysis);
    }
    const spc::StatisticName &statistic = spc::statistic_of_code(options.statistic_code);
    CommandOutput output;
    output.report.tables = {elements_table(analysis, statistic),
                            summary_table(analysis, statistic)};
    output.notes = analysis.notes;
    TrendChartInput chart = chart_input(analysis, statistic, options.capability_reference);
    // A chart beyond the statistic's own is drawn with its analysis and the chosen specification
    // lines; otherwise the plain trend chart needs only the input and the characteristic.
    output.chart = analysis.chart
                       ? chart_of_analysis(std::move(chart), analysis, options.spec_lines)
                       : trend_chart(chart, analysis.characteristic);
    return output;
}

} // namespace zeptrend
