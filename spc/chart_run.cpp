/*
 * Builds a control chart from a trend that has already been analysed: points, centre, limits and
 * rule signals. chart_of resolves the baseline, lets form_chart compute the chart from it, lays
 * limits kept in the store over the elements they apply to, and evaluates the rules last, since
 * they need the final limits. Vectors such as plotted, bands and signals run parallel to the
 * trend's elements and are matched by index. Where a chart needs more than an element's result and
 * count, the stored subgroups are read again. Requests that do not suit the statistic or the
 * baseline end in a UsageError.
 */
#include "chart_run.h"

#include "chart_constants.h"
#include "inspection_sizes.h"
#include "sigma_estimate.h"
#include "spc_errors.h"
#include "store_history.h"
#include "stored_selection.h"
#include "subgroup_sums.h"

#include "time_keys.h"
#include "zepTrend6.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace zeptrend::spc {

namespace {

struct KindName {
    ChartKind kind;
    const char *name;  // on the command line
    const char *title; // in the chart's title
};

// The order matters: the table is indexed by the numeric value of the kind less one, so it must
// follow the enumeration. ChartKind::own has no entry and must not be looked up here.
constexpr KindName kind_names[] = {
    {ChartKind::xbar_r, "xbar-r", "X-bar and R chart"},
    {ChartKind::xbar_s, "xbar-s", "X-bar and S chart"},
    {ChartKind::i_mr, "i-mr", "Individuals and moving range chart"},
    {ChartKind::p, "p", "p chart"},
    {ChartKind::np, "np", "np chart"},
    {ChartKind::c, "c", "c chart"},
    {ChartKind::u, "u", "u chart"},
    {ChartKind::ewma, "ewma", "EWMA chart"},
    {ChartKind::cusum, "cusum", "Tabular CUSUM chart"},
};

bool is_means(std::int32_t code)
{
    return code == OLMTRD_STAT_MEAN || code == OLMTRD_STAT_SUBGROUP_MEANS;
}

bool is_percentage(std::int32_t code)
{
    return code == OLMTRD_STAT_PERCENT || code == OLMTRD_STAT_PERCENT_ALT ||
           code == OLMTRD_STAT_PERCENT_COMPLEMENT;
}

// What each element's values hold: their count, mean, squares about it
// (Welford's update), range, the squares within their stored subgroups, and
// the ids of those that hold values.
struct ElementValues {
    std::int64_t n = 0;
    double mean = 0.0;
    double m2 = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    double sum = 0.0;
    double ss_within = 0.0;
    // Degrees of freedom that go with ss_within: size - 1 summed over the subgroups of two or more
    // values.
    std::int64_t d = 0;
    std::vector<std::int32_t> subgroups;

    // May be called repeatedly for one element, as an interval can span several stored subgroups.
    // The mean, m2 and extremes then run across all of them, while ss_within keeps to the spread
    // inside each.
    void add(const StoredSubgroup &stored)
    {
        const std::vector<double> &subgroup = stored.values;
        // A subgroup whose values the filter rejects adds no count, nor the
        // units it inspected.
        if (!subgroup.empty()) {
            subgroups.push_back(stored.subgroup_id);
        }
        for (const double x : subgroup) {
            minimum = n == 0 ? x : std::min(minimum, x);
            maximum = n == 0 ? x : std::max(maximum, x);
            ++n;
            // One factor uses the mean before the update and the other the mean after it. For 2
            // and then 4, delta is 2, the mean becomes 3 and m2 grows by 2 * 1 = 2, the sum of
            // squares about 3.
            const double delta = x - mean;
            mean += delta / static_cast<double>(n);
            m2 += delta * (x - mean);
            sum += x;
        }
        if (subgroup.size() >= 2) {
            ss_within += summary_of(subgroup).ss;
            d += static_cast<std::int64_t>(subgroup.size()) - 1;
        }
    }

    // Treats the element's values as one subgroup, even if they came from several stored ones. A
    // single value gets a standard deviation of 0 instead of a division by zero.
    SubgroupStatistics statistics() const
    {
        SubgroupStatistics s;
        s.present = n > 0;
        s.n = n;
        s.mean = mean;
        s.range = maximum - minimum;
        s.sd = n >= 2 ? std::sqrt(m2 / static_cast<double>(n - 1)) : 0.0;
        return s;
    }
};

// The values behind the elements of the mean (by interval key) and of the
// subgroup means (one stored subgroup each, in order), read again.
std::vector<ElementValues> element_values(const OpenStore &store, const TrendAnalysis &analysis)
{
    const TrendElements &run = analysis.elements;
    std::vector<ElementValues> values(run.size());
    const bool per_subgroup = analysis.statistic_code == OLMTRD_STAT_SUBGROUP_MEANS;
    // For subgroup means, the element that the next subgroup with values will fill.
    std::size_t next = 0;
    for_each_stored_subgroup(store, analysis.characteristic, StoredValues::filtered,
                             [&](const StoredSubgroup &subgroup) {
                                 if (per_subgroup) {
                                     if (next == values.size()) {
                                         return false;
                                     }
                                     // A subgroup left empty by the filter uses up no element, so
                                     // element i receives the i-th subgroup that has values.
                                     if (!subgroup.values.empty()) {
                                         values[next++].add(subgroup);
                                     }
                                     return true;
                                 }
                                 // Finds the last interval that starts at or before the key, which
                                 // needs ascending starts. With starts 0, 10 and 20, key 12 stops
                                 // at 20 and steps back to index 1. An interval excludes its end,
                                 // and a key in a gap or before the first start is dropped.
                                 const auto after = std::upper_bound(
                                     run.starts.begin(), run.starts.end(), subgroup.interval_key);
                                 if (after != run.starts.begin()) {
                                     const auto i =
                                         static_cast<std::size_t>(after - run.starts.begin() - 1);
                                     if (subgroup.interval_key < run.ends[i]) {
                                         values[i].add(subgroup);
                                     }
                                 }
                                 return true;
                             });
    return values;
}

// A whole number of 1 to `size`, or nothing when `text` is not a number.
std::optional<std::size_t> element_number(const std::string &text, std::size_t size,
                                          const char *option)
{
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be a number. In "2024-01-05" only 2024 would be read, so the result is
    // empty and the caller tries the text as a time stamp.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    // A plain number out of range is refused here rather than passed on to be read as a time.
    if (number < 1 || number > size) {
        throw UsageError(std::string(option) + " " + text + " is no element: the trend has " +
                         std::to_string(size) + " elements");
    }
    return number;
}

// The time of each element: its interval's start, or the time stamp of the
// subgroup it came from.
std::vector<std::int64_t> element_times(const TrendAnalysis &analysis)
{
    std::vector<std::int64_t> times;
    const TrendElements &run = analysis.elements;
    for (std::size_t i = 0; i < run.size(); ++i) {
        // An element with no source, or whose stamp cannot be parsed, gets time 0, so that the
        // result still has one entry per element.
        if (analysis.per_value) {
            const auto &sources = analysis.control.sources;
            const auto t = i < sources.size() ? zep_time::parse_time_stamp(sources[i].recorded_at)
                                              : std::nullopt;
            times.push_back(t.value_or(0));
        } else {
            times.push_back(
                analysis.key_time ? zep_time::key_start(*analysis.key_time, run.starts[i]) : 0);
        }
    }
    return times;
}

bool has_times(const TrendAnalysis &analysis)
{
    return analysis.in_time() || (analysis.per_value && !analysis.control.sources.empty());
}

// The baseline that --limits-from and --limits-to name.
Baseline baseline_of(const TrendAnalysis &analysis, const ChartRequest &request)
{
    const std::size_t size = analysis.elements.size();
    // For an empty trend, size - 1 wraps to a huge index; the check at the end refuses that case
    // because first is not below size.
    Baseline baseline{0, size - 1};
    // Turns an option's text into seconds. It throws when the elements have no times, so the
    // searches below do not run on the empty vector.
    const auto read_time = [&](const std::string &text, const char *option) {
        if (!has_times(analysis)) {
            throw UsageError(std::string(option) + " " + text +
                             ": the elements of this trend have no times; give element numbers");
        }
        const auto seconds = zep_time::parse_time_stamp(text);
        if (!seconds) {
            throw UsageError(std::string(option) + " " + text +
                             " is neither an element number nor a time stamp");
        }
        return *seconds;
    };
    const std::vector<std::int64_t> times =
        has_times(analysis) ? element_times(analysis) : std::vector<std::int64_t>{};
    if (!request.limits_from.empty()) {
        // Element numbers count from 1 for the user and from 0 in the baseline.
        if (const auto number = element_number(request.limits_from, size, "--limits-from")) {
            baseline.first = *number - 1;
        } else {
            // The first element at or after the given time, on ascending times: with 100, 200 and
            // 300, a start of 150 gives index 1. A time past the last element gives size, which is
            // refused below.
            const std::int64_t from = read_time(request.limits_from, "--limits-from");
            baseline.first = static_cast<std::size_t>(
                std::lower_bound(times.begin(), times.end(), from) - times.begin());
        }
    }
    if (!request.limits_to.empty()) {
        if (const auto number = element_number(request.limits_to, size, "--limits-to")) {
            baseline.last = *number - 1;
        } else {
            // The elements that begin before the baseline's end.
            const std::int64_t to = read_time(request.limits_to, "--limits-to");
            // An element that begins exactly at the given time is left out: with times 100, 200
            // and 300, an end of 200 gives end = 1 and so a last index of 0.
            const auto end = static_cast<std::size_t>(
                std::lower_bound(times.begin(), times.end(), to) - times.begin());
            // Without this check, end - 1 would wrap around to the largest index.
            if (end == 0) {
                throw UsageError("--limits-to " + request.limits_to +
                                 " ends the baseline before the first element");
            }
            baseline.last = end - 1;
        }
    }
    if (baseline.first > baseline.last || baseline.first >= size) {
        throw UsageError("the baseline from --limits-from and --limits-to holds no element");
    }
    return baseline;
}

// The most common of the counts of the elements with a result.
std::int64_t most_common(const std::vector<std::int64_t> &counts)
{
    // The map is walked in ascending order and only a strictly higher tally replaces the best, so
    // a tie goes to the smaller count: 5, 5, 4, 4 gives 4. No counts at all give 0.
    std::map<std::int64_t, std::size_t> seen;
    for (const std::int64_t n : counts) {
        ++seen[n];
    }
    std::int64_t best = 0;
    std::size_t times = 0;
    for (const auto &[n, k] : seen) {
        if (k > times) {
            best = n;
            times = k;
        }
    }
    return best;
}

std::string size_text(const std::vector<std::int64_t> &counts, std::int64_t common)
{
    // front() is reached only while there is an element to compare, so an empty vector is simply
    // not varying.
    const bool varying = std::any_of(counts.begin(), counts.end(),
                                     [&](std::int64_t n) { return n != counts.front(); });
    return varying ? "n varying, mostly " + std::to_string(common)
                   : "n = " + std::to_string(common);
}

// Three-sigma limits for a mean of n values: centre 10, sigma 2 and n = 4 give a standard error of
// 1 and limits of 7 and 13. An element without values is treated as n = 1 to keep the division
// defined.
ControlBand mean_band(double centre, double sigma, std::int64_t n)
{
    const double s = sigma / std::sqrt(static_cast<double>(std::max<std::int64_t>(n, 1)));
    return {centre, centre - 3.0 * s, centre + 3.0 * s, s};
}

std::vector<std::optional<double>> results_of(const TrendAnalysis &analysis)
{
    std::vector<std::optional<double>> out;
    for (std::size_t i = 0; i < analysis.elements.size(); ++i) {
        out.push_back(analysis.elements.has_result(i)
                          ? std::optional<double>(analysis.elements.results[i])
                          : std::nullopt);
    }
    return out;
}

std::vector<SubgroupStatistics> statistics_of(const std::vector<ElementValues> &values)
{
    std::vector<SubgroupStatistics> out;
    for (const ElementValues &v : values) {
        out.push_back(v.statistics());
    }
    return out;
}

// sigma and the centre of the statistic's own chart over the baseline:
// pooled s / c4(d + 1) of the stored subgroups for means, MR-bar / 1.128 for
// individual values, as the statistic's chart forms them over every element.
void own_sigma(ChartAnalysis &chart, const OpenStore &store, const TrendAnalysis &analysis,
               const Baseline &baseline)
{
    chart.method = analysis.control.method;
    // With the whole trend as baseline, the analysis already holds the centre and sigma, and the
    // store need not be read again.
    if (!chart.baseline_chosen) {
        chart.centre = analysis.control.centre;
        chart.sigma = analysis.control.sigma.sigma;
        return;
    }
    if (analysis.statistic_code == OLMTRD_STAT_INDIVIDUALS) {
        std::vector<double> values;
        // The baseline includes both its ends, here and in the loop over the means below.
        for (std::size_t i = baseline.first; i <= baseline.last; ++i) {
            values.push_back(analysis.elements.results[i]);
        }
        chart.centre = grand_mean({values});
        chart.sigma = moving_range_sigma(values).sigma;
        return;
    }
    const std::vector<ElementValues> values = element_values(store, analysis);
    double sum = 0.0;
    std::int64_t n = 0;
    double ss = 0.0;
    std::int64_t d = 0;
    // Adding up raw sums and squares weights each element by its values. Elements of 2 values
    // summing to 10 and 8 values summing to 80 give a centre of 90 / 10 = 9, not the 7.5 of the
    // two means.
    for (std::size_t i = baseline.first; i <= baseline.last; ++i) {
        sum += values[i].sum;
        n += values[i].n;
        ss += values[i].ss_within;
        d += values[i].d;
    }
    chart.centre = n > 0 ? sum / static_cast<double>(n) : 0.0;
    // With 32 for the squares and 8 degrees of freedom, s is 2 and is divided by c4(9). If no
    // subgroup in the baseline had two values, sigma is 0, which form_chart turns into a chart
    // without limits.
    chart.sigma =
        d > 0 ? std::sqrt(ss / static_cast<double>(d)) / c4(static_cast<double>(d) + 1.0) : 0.0;
}

// Pairs values with bands by index, so there must be a band for each value. On a chart without
// limits the points are marked absent, as are elements without a result, and carry 0.0 as a
// placeholder.
std::vector<ZonedPoint> zoned(const ChartAnalysis &chart,
                              const std::vector<std::optional<double>> &values,
                              const std::vector<ControlBand> &bands)
{
    std::vector<ZonedPoint> points;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const ControlBand &b = bands[i];
        points.push_back({values[i].has_value() && chart.limited, values[i].value_or(0.0), b.centre,
                          b.sigma, b.lower, b.upper});
    }
    return points;
}

// Reduces the lists of signalled rules to one flag per point for a single rule.
std::vector<bool> with_rule(const std::vector<std::vector<int>> &signals, int rule)
{
    std::vector<bool> out;
    for (const auto &s : signals) {
        out.push_back(std::find(s.begin(), s.end(), rule) != s.end());
    }
    return out;
}

// Does not return: the code after a call can rely on the condition that was checked.
void refuse(const char *chart, const char *needs)
{
    throw UsageError(std::string("--chart ") + chart + " needs " + needs);
}

// The chart's points and limits over the baseline, or from `known`
// parameters in place of the baseline's.
void form_chart(ChartAnalysis &chart, const OpenStore &store, const TrendAnalysis &analysis,
                const ChartRequest &request, const Baseline &baseline,
                const std::optional<KnownParameters> &known)
{
    // This function runs once for the computed limits and again, on a copy of the finished chart,
    // for each kept set in use. Fields must therefore be overwritten, not added to.
    const std::int32_t code = analysis.statistic_code;
    const TrendElements &run = analysis.elements;
    const std::vector<std::optional<double>> results = results_of(analysis);
    const bool variables = is_means(code) || code == OLMTRD_STAT_INDIVIDUALS;

    switch (request.kind) {
    case ChartKind::own:
    case ChartKind::ewma:
    case ChartKind::cusum: {
        if (!variables) {
            refuse(request.kind == ChartKind::own    ? "with --rules or --limits-from"
                   : request.kind == ChartKind::ewma ? "ewma"
                                                     : "cusum",
                   "the statistic mean, subgroup-means or individuals");
        }
        chart.name = request.kind == ChartKind::own
                         ? (code == OLMTRD_STAT_INDIVIDUALS ? "Individuals chart" : "X-bar chart")
                     : request.kind == ChartKind::ewma ? "EWMA chart"
                                                       : "Tabular CUSUM chart";
        // Run even when known parameters follow, as it also sets the method; they then replace
        // only the centre and sigma.
        own_sigma(chart, store, analysis, baseline);
        if (known) {
            chart.centre = known->centre;
            chart.sigma = known->sigma;
        }
        std::vector<double> point_sigma;
        // A copy from use_kept_limits arrives with its bands filled; appending without clearing
        // would double them and shift the indices.
        chart.bands.clear();
        for (std::size_t i = 0; i < run.size(); ++i) {
            // Each element's own count sets its width, so the limits step in and out when counts
            // vary.
            chart.bands.push_back(mean_band(chart.centre, chart.sigma, run.counts[i]));
            point_sigma.push_back(chart.bands.back().sigma);
        }
        chart.plotted = results;
        if (request.kind == ChartKind::own) {
            break;
        }
        // Against the characteristic's target where it has one.
        const PROCESS_CHARACTERISTIC_RECORD &record = analysis.characteristic;
        // The target moves only the centre. Sigma still comes from the baseline or the known
        // parameters, and point_sigma does not depend on the centre.
        if ((record.characteristic_flags & PROCESS_FLAG_TARGET) != 0) {
            chart.centre = record.capability_parameters[2];
            chart.centre_from = "the target";
        }
        // Successive EWMA values and CUSUM sums share earlier data and are not independent, so run
        // rules made for independent points do not carry over; this replaces the requested rules.
        chart.rules = beyond_limits_rule();
        if (request.kind == ChartKind::ewma) {
            const EwmaChart ewma = ewma_chart(results, point_sigma, chart.centre,
                                              request.ewma_lambda, request.ewma_width);
            chart.plotted = ewma.ewma;
            chart.bands = ewma.limits;
        } else {
            chart.cusum =
                cusum_chart(results, point_sigma, chart.centre, request.cusum_k, request.cusum_h);
            // A CUSUM is judged by its sums and not by bands. Blank ones keep the vector as long
            // as the elements.
            chart.bands.assign(run.size(), ControlBand{});
        }
        break;
    }
    case ChartKind::xbar_r:
    case ChartKind::xbar_s:
    case ChartKind::i_mr: {
        PairedChart paired;
        if (request.kind == ChartKind::i_mr) {
            if (code != OLMTRD_STAT_INDIVIDUALS) {
                refuse("i-mr", "the statistic individuals");
            }
            paired = individuals_mr_chart(results, baseline, known);
            chart.method = "MR-bar / d2(2)";
            chart.dispersion_name = "mr";
        } else if (code == OLMTRD_STAT_STD_DEV && request.kind == ChartKind::xbar_s) {
            // The standard deviations alone: their S chart.
            std::vector<SubgroupStatistics> s;
            for (std::size_t i = 0; i < run.size(); ++i) {
                // Only standard deviations are at hand, so they are passed as the spread, with
                // zeros in place of the mean and range.
                s.push_back({run.has_result(i), run.counts[i], 0.0, 0.0, run.results[i]});
            }
            paired = xbar_s_chart(s, baseline, known);
            chart.name = "S chart";
            chart.method = "S-bar / c4";
            chart.centre = paired.sigma;
            chart.sigma = paired.sigma;
            // What is normally the lower, dispersion chart becomes the main one here.
            // dispersion_name is not set, so no second chart is evaluated.
            chart.plotted = paired.dispersion;
            chart.bands = paired.dispersion_limits;
            break;
        } else {
            if (!is_means(code)) {
                refuse(request.kind == ChartKind::xbar_r ? "xbar-r" : "xbar-s",
                       "the statistic mean or subgroup-means (xbar-s also sd)");
            }
            // The trend's elements hold results and counts but no range or standard deviation, so
            // the values are read from the store again.
            const auto statistics = statistics_of(element_values(store, analysis));
            if (request.kind == ChartKind::xbar_r) {
                const auto largest =
                    std::max_element(statistics.begin(), statistics.end(),
                                     [](const auto &a, const auto &b) { return a.n < b.n; });
                // One element above 10 values is enough to refuse the chart. The message counts
                // elements from 1, hence the + 1.
                if (largest != statistics.end() && largest->n > 10) {
                    throw UsageError("the R chart is for subgroups of up to 10 values; element " +
                                     std::to_string(largest - statistics.begin() + 1) + " holds " +
                                     std::to_string(largest->n) + ": use --chart xbar-s");
                }
                paired = xbar_r_chart(statistics, baseline, known);
                chart.method = "R-bar / d2";
                chart.dispersion_name = "r";
            } else {
                paired = xbar_s_chart(statistics, baseline, known);
                chart.method = "S-bar / c4";
                chart.dispersion_name = "s";
            }
        }
        // The - 1 skips ChartKind::own, which kind_names leaves out.
        chart.name = kind_names[static_cast<int>(request.kind) - 1].title;
        chart.sigma = paired.sigma;
        chart.centre = paired.centre;
        chart.plotted = results;
        chart.bands = paired.location;
        chart.dispersion = paired.dispersion;
        chart.dispersion_bands = paired.dispersion_limits;
        break;
    }
    case ChartKind::p:
    case ChartKind::np:
    case ChartKind::c:
    case ChartKind::u: {
        const bool defectives = request.kind == ChartKind::p || request.kind == ChartKind::np;
        std::vector<AttributeCount> attribute;
        if (defectives) {
            if (!is_percentage(code)) {
                refuse(request.kind == ChartKind::p ? "p" : "np",
                       "a percentage statistic: percent, percent-alt or percent-complement");
            }
            for (std::size_t i = 0; i < run.size(); ++i) {
                // The library's percentage of n_i items: their count, whole.
                const double n = run.counts[i];
                // Recovers the number of items from the percentage: 2.5 percent of 200 is 5.
                // Rounding removes the small error that the percentage leaves in floating point.
                attribute.push_back({run.has_result(i), std::round(run.results[i] / 100.0 * n), n});
            }
        } else {
            if (!variables) {
                refuse(request.kind == ChartKind::c ? "c" : "u",
                       "counts of defects: the statistic individuals (a count each), "
                       "subgroup-means or mean (the counts of the values summed)");
            }
            // Each element's subgroups, whose inspection sizes stand in for
            // its number of values where the store keeps them.
            std::vector<std::vector<std::int32_t>> subgroups;
            if (code == OLMTRD_STAT_INDIVIDUALS) {
                const auto &sources = analysis.control.sources;
                for (std::size_t i = 0; i < results.size(); ++i) {
                    // An individual value is itself a count of defects, found on one unit unless
                    // an inspection size says otherwise.
                    attribute.push_back({results[i].has_value(), results[i].value_or(0.0), 1.0});
                    subgroups.push_back(i < sources.size()
                                            ? std::vector<std::int32_t>{sources[i].subgroup_id}
                                            : std::vector<std::int32_t>{});
                }
            } else {
                for (ElementValues &v : element_values(store, analysis)) {
                    // Uses the sum of the values, not their mean: three values of 2, 0 and 4 are 6
                    // defects on 3 units.
                    attribute.push_back({v.n > 0, v.sum, static_cast<double>(v.n)});
                    subgroups.push_back(std::move(v.subgroups));
                }
            }
            const InspectionSizes sizes(store, analysis.characteristic.characteristic_id);
            // Without stored inspection sizes the numbers of units set above stand.
            if (!sizes.empty()) {
                sizes.apply(chart, attribute, subgroups, analysis.characteristic.name);
            }
        }
        const AttributeChart a =
            request.kind == ChartKind::p    ? p_chart(attribute, baseline, known)
            : request.kind == ChartKind::np ? np_chart(attribute, baseline, known)
            : request.kind == ChartKind::c  ? c_chart(attribute, baseline, known)
                                            : u_chart(attribute, baseline, known);
        chart.name = kind_names[static_cast<int>(request.kind) - 1].title;
        chart.method = defectives ? "binomial, from p-bar" : "Poisson, from the mean count";
        chart.centre = a.centre;
        // A centre of zero, as from a baseline without a single defect, would give limits of no
        // width, so the chart is then taken as having none.
        chart.limited = a.centre > 0.0;
        chart.plotted = a.values;
        chart.bands = a.limits;
        break;
    }
    }
    // Charts built on sigma have limits only if it is positive. The attribute charts have settled
    // this from their centre above and are passed over.
    if (!chart.dispersion_name.empty() || chart.kind == ChartKind::own ||
        chart.kind == ChartKind::ewma || chart.kind == ChartKind::cusum) {
        chart.limited = chart.sigma > 0.0;
    }
}

std::string time_text(std::int64_t seconds)
{
    return zep_time::format_time_stamp(seconds).value_or("");
}

// The start of the baseline's first element and the end of its last, where
// the elements have times.
void baseline_times(ChartAnalysis &chart, const TrendAnalysis &analysis, const Baseline &baseline)
{
    if (!has_times(analysis)) {
        return;
    }
    const std::vector<std::int64_t> times = element_times(analysis);
    // baseline_of has already checked both indices against the number of elements.
    chart.baseline_start_time = time_text(times[baseline.first]);
    // A single subgroup has one time stamp and no length, so its own time closes the baseline; an
    // interval closes it with its end.
    chart.baseline_end_time =
        analysis.per_value ? time_text(times[baseline.last])
                           : time_text(zep_time::key_start(*analysis.key_time,
                                                           analysis.elements.ends[baseline.last]));
}

// Per element, the index in `kept` (by effective time, then id) of the
// limits in force for it: the latest that hold from its time or before;
// for elements without times the latest of all.
std::vector<std::optional<std::size_t>> kept_in_force(const std::vector<PROCESS_CHART_LIMITS> &kept,
                                                      const TrendAnalysis &analysis)
{
    const std::size_t size = analysis.elements.size();
    if (!has_times(analysis)) {
        // Relies on a non-empty list, or the index would wrap; use_kept_limits returns before this
        // call when nothing is kept.
        return std::vector<std::optional<std::size_t>>(size, kept.size() - 1);
    }
    const std::vector<std::int64_t> times = element_times(analysis);
    std::vector<std::optional<std::size_t>> in_force(size);
    for (std::size_t i = 0; i < size; ++i) {
        // Later matches overwrite earlier ones, so the order of the list decides. With sets from
        // 100 and 300, elements at 50, 200 and 400 get none, the first and the second.
        for (std::size_t k = 0; k < kept.size(); ++k) {
            const auto from = zep_time::parse_time_stamp(kept[k].effective_from);
            // A set without a start time holds from the beginning, while one whose start cannot be
            // parsed is never in force.
            if (kept[k].effective_from[0] == '\0' || (from && *from <= times[i])) {
                in_force[i] = k;
            }
        }
    }
    return in_force;
}

// Takes indices from 0 and writes numbers from 1, the way the options expect them.
std::string element_span(std::size_t first, std::size_t last)
{
    return first == last
               ? "element " + std::to_string(first + 1)
               : "elements " + std::to_string(first + 1) + " to " + std::to_string(last + 1);
}

std::string kept_text(const PROCESS_CHART_LIMITS &kept)
{
    std::string text = "limits kept " + std::string(kept.set_at) + " (id " +
                       std::to_string(kept.limits_id) + ") from a baseline of " +
                       std::to_string(kept.baseline_elements) + " elements";
    if (kept.baseline_from[0] != '\0') {
        text += ", " + std::string(kept.baseline_from) + " to " + kept.baseline_to;
    }
    return text;
}

// Where each run of elements got its limits.
std::string limits_source(const ChartAnalysis &chart)
{
    std::string text;
    const auto &in_force = chart.kept_in_force;
    // Joins neighbours with the same limits into one span; two empty entries also compare equal.
    // For none, none, 0 the text is "elements 1 to 2: computed from this trend; element 3: limits
    // kept ...".
    for (std::size_t first = 0; first < in_force.size();) {
        std::size_t last = first;
        while (last + 1 < in_force.size() && in_force[last + 1] == in_force[first]) {
            ++last;
        }
        text += text.empty() ? "" : "; ";
        text += element_span(first, last) + ": " +
                (in_force[first] ? kept_text(chart.kept_limits[*in_force[first]])
                                 : std::string("computed from this trend"));
        first = last + 1;
    }
    return text;
}

// The limits kept with the characteristic for the chart and the trend's
// statistic; none for EWMA and CUSUM.
std::vector<PROCESS_CHART_LIMITS> kept_for(const OpenStore &store, const TrendAnalysis &analysis,
                                           ChartKind kind)
{
    std::vector<PROCESS_CHART_LIMITS> kept;
    if (kind == ChartKind::ewma || kind == ChartKind::cusum) {
        return kept;
    }
    for (const PROCESS_CHART_LIMITS &k :
         stored_chart_limits(store, analysis.characteristic.characteristic_id)) {
        // Converting to std::string compares the characters and not the addresses. The statistic
        // must match too, since a chart kind can be drawn for more than one.
        if (std::string(k.chart) == chart_kind_name(kind) &&
            k.statistic_code == analysis.statistic_code) {
            kept.push_back(k);
        }
    }
    return kept;
}

// The limits kept with the characteristic for this chart and statistic, in
// place of the computed ones for the elements from their time on; with
// --recompute or a baseline given, a word that they were not used.
void use_kept_limits(ChartAnalysis &chart, const OpenStore &store, const TrendAnalysis &analysis,
                     const ChartRequest &request, const Baseline &baseline)
{
    const std::vector<PROCESS_CHART_LIMITS> kept = kept_for(store, analysis, request.kind);
    if (kept.empty()) {
        return;
    }
    // The computed limits stay as they are and only the source text is set; kept_in_force remains
    // empty.
    if (!request.uses_kept_limits()) {
        chart.limits_source = std::string("computed from this trend's ") +
                              (chart.baseline_chosen ? "baseline" : "elements") + ", " +
                              std::to_string(kept.size()) + " kept set(s) of limits not used";
        return;
    }
    const std::vector<std::optional<std::size_t>> in_force = kept_in_force(kept, analysis);
    std::map<std::size_t, std::size_t> used; // index in kept -> in chart.kept_limits
    // Copies each set in use once, in order of first use, and records its new index. For none, 2,
    // 2, 5 the chart keeps sets 2 and 5, and the map holds 2 -> 0 and 5 -> 1.
    for (const auto &k : in_force) {
        if (k && used.emplace(*k, used.size()).second) {
            chart.kept_limits.push_back(kept[*k]);
        }
    }
    for (const auto &[k, index] : used) {
        // A whole chart is formed with the kept centre and sigma, because limits depend on each
        // element's count, and then only the bands of the elements under this set are taken over.
        ChartAnalysis with_kept = chart;
        form_chart(with_kept, store, analysis, request, baseline,
                   KnownParameters{kept[k].centre, kept[k].sigma});
        for (std::size_t i = 0; i < in_force.size(); ++i) {
            // An empty entry never equals k, so elements that precede the kept limits retain their
            // computed bands.
            if (in_force[i] != k) {
                continue;
            }
            chart.bands[i] = with_kept.bands[i];
            if (!chart.dispersion_name.empty()) {
                chart.dispersion_bands[i] = with_kept.dispersion_bands[i];
            }
        }
        // One usable source of limits is enough to evaluate the rules on the chart.
        chart.limited = chart.limited || with_kept.limited;
        // The chart has room for one centre and sigma, and shows those in force for the last
        // element.
        if (in_force.back() == k) {
            chart.centre = with_kept.centre;
            chart.sigma = with_kept.sigma;
            chart.centre_from = "kept limits";
        }
    }
    for (const auto &k : in_force) {
        // Translates indices into the full list to indices into chart.kept_limits, which
        // limits_source reads next.
        chart.kept_in_force.push_back(k ? std::optional<std::size_t>(used.at(*k)) : std::nullopt);
    }
    chart.limits_source = limits_source(chart);
}

} // namespace

const char *chart_kind_name(ChartKind kind)
{
    // Handled apart because kind_names has no entry for it.
    return kind == ChartKind::own ? "own" : kind_names[static_cast<int>(kind) - 1].name;
}

// Tells whether matching limits exist, not whether a request would use them.
bool has_kept_limits(const OpenStore &store, const TrendAnalysis &analysis, ChartKind kind)
{
    return !kept_for(store, analysis, kind).empty();
}

ChartKind chart_kind_named(const std::string &name)
{
    // "own" is not in the table, so it is refused like any unknown name, and the message lists the
    // names that are accepted.
    for (const KindName &k : kind_names) {
        if (name == k.name) {
            return k.kind;
        }
    }
    std::string names;
    for (const KindName &k : kind_names) {
        names += names.empty() ? "" : ", ";
        names += k.name;
    }
    throw UsageError("--chart takes one of " + names + ", not \"" + name + "\"");
}

ChartAnalysis chart_of(const OpenStore &store, const TrendAnalysis &analysis,
                       const ChartRequest &request)
{
    const TrendElements &run = analysis.elements;
    ChartAnalysis chart;
    chart.kind = request.kind;
    // A preliminary choice: form_chart replaces it for the EWMA and CUSUM charts.
    chart.rules = request.rules.value_or(default_rules());
    const Baseline baseline = baseline_of(analysis, request);
    chart.baseline_first = baseline.first;
    chart.baseline_last = baseline.last;
    // Judged by the resulting range and not by the options: naming the first and last elements
    // explicitly equals giving no baseline, so kept limits and the trend's own sigma are treated
    // alike in both cases.
    chart.baseline_chosen = baseline.first != 0 || baseline.last + 1 != run.size();
    chart.centre_from = chart.baseline_chosen ? "the baseline's mean" : "the mean";
    std::vector<std::int64_t> counts;
    for (std::size_t i = 0; i < run.size(); ++i) {
        // Elements without a result are left out, so that their counts do not make the subgroup
        // size look varying.
        if (run.has_result(i)) {
            counts.push_back(run.counts[i]);
        }
    }
    chart.most_common_count = most_common(counts);
    chart.size_text = size_text(counts, chart.most_common_count);
    baseline_times(chart, analysis, baseline);
    // The computed chart must come first, since use_kept_limits copies it and replaces only some
    // of its bands.
    form_chart(chart, store, analysis, request, baseline, std::nullopt);
    use_kept_limits(chart, store, analysis, request, baseline);
    if (chart.kind == ChartKind::cusum) {
        // A point signals while a sum exceeds the decision interval.
        for (const auto &point : chart.cusum) {
            // A point can be absent where its element has no result, so it is tested before its
            // signal is read. The signal is reported as rule 1, and the early return avoids
            // judging the blank bands.
            const bool signal = chart.limited && point && point->signal;
            chart.signals.push_back(signal ? std::vector<int>{1} : std::vector<int>{});
            chart.beyond_limits.push_back(signal);
            chart.run_of_8.push_back(false);
        }
        return chart;
    }
    chart.signals = rule_signals(zoned(chart, chart.plotted, chart.bands), chart.rules);
    // Evaluated a second time with the default rules, so that beyond_limits and run_of_8 mean the
    // same whichever rules were requested.
    const auto old_signals =
        rule_signals(zoned(chart, chart.plotted, chart.bands), default_rules());
    chart.beyond_limits = with_rule(old_signals, 1);
    chart.run_of_8 = with_rule(old_signals, 4);
    if (!chart.dispersion_name.empty()) {
        // The range, S or moving range chart is tested only against its limits; the requested
        // rules apply to the main chart alone.
        chart.dispersion_signals = rule_signals(
            zoned(chart, chart.dispersion, chart.dispersion_bands), beyond_limits_rule());
    }
    return chart;
}

} // namespace zeptrend::spc
