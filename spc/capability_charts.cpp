/*
 * Builds the data behind a capability report's charts from the subgroups and the figures already
 * computed for them. Subgroup means and their dispersion keep the subgroup order, while the
 * histogram and the probability plot work on one sorted copy of all values. The within sigma sets
 * the limits of the means; both sigmas feed the fitted curves and the 3 sigma spans. Subgroups
 * must not be empty, and at least one is needed.
 */
#include "capability_charts.h"

#include "chart_limits.h"
#include "sigma_estimate.h"
#include "subgroup_sums.h"
#include "within_sigma.h"

#include <boost/math/distributions/normal.hpp>

#include <algorithm>
#include <cmath>

namespace zeptrend::spc {

namespace {

constexpr std::size_t largest_range_subgroup = 10;
constexpr std::size_t curve_points = 121;
constexpr double curve_sigmas = 4.0;

DispersionChart dispersion_of(const std::vector<std::vector<double>> &subgroups,
                              const CapabilityFigures &figures, bool individuals)
{
    if (individuals) {
        return DispersionChart::moving_range;
    }
    // The chart follows the method that estimated the within sigma; only other methods fall
    // through to the choice by subgroup size.
    if (figures.within_method == WithinSigma::range) {
        return DispersionChart::range;
    }
    if (figures.within_method == WithinSigma::sd) {
        return DispersionChart::sd;
    }
    // One large subgroup decides for all: sizes 5 and 10 give the R chart, sizes 5 and 11 the S
    // chart.
    const bool small = std::all_of(subgroups.begin(), subgroups.end(), [](const auto &subgroup) {
        return subgroup.size() <= largest_range_subgroup;
    });
    return small ? DispersionChart::range : DispersionChart::sd;
}

// The dispersion chart's points and limits: those of the X-bar-R, X-bar-S or
// individuals chart (chart_limits.h), each limit from its own sigma.
void add_dispersion(CapabilityCharts &charts, const std::vector<std::vector<double>> &subgroups)
{
    const PairedChart paired = charts.dispersion_chart == DispersionChart::moving_range
                                   ? individuals_mr_chart(single_values(subgroups), {})
                               : charts.dispersion_chart == DispersionChart::range
                                   ? xbar_r_chart(subgroup_statistics(subgroups), {})
                                   : xbar_s_chart(subgroup_statistics(subgroups), {});
    for (std::size_t i = 0; i < paired.dispersion.size(); ++i) {
        const std::optional<double> &value = paired.dispersion[i];
        const ControlBand &band = paired.dispersion_limits[i];
        // A point without a value is stored as absent with 0.0, so points and limits stay aligned
        // by index.
        charts.dispersion.push_back({value.has_value(), value.value_or(0.0), 1});
        // A value exactly on a limit is not outside it.
        charts.dispersion_limits.push_back(
            {band.lower, band.upper, value && (*value < band.lower || *value > band.upper), false});
        // The single centre kept is that of the last point with a value.
        if (value) {
            charts.dispersion_centre = band.centre;
        }
    }
}

void add_histogram(CapabilityCharts &charts, const std::vector<double> &sorted,
                   const CapabilityFigures &figures)
{
    // Sturges' rule: 100 values give ceil(6.64) + 1 = 8 bins, and a single value gives 1.
    const auto bins =
        static_cast<std::size_t>(std::ceil(std::log2(static_cast<double>(sorted.size())))) + 1;
    const double low = sorted.front();
    const double width = (sorted.back() - low) / static_cast<double>(bins);
    for (std::size_t b = 0; b < bins; ++b) {
        // The last bin ends at the largest value itself, not at a sum that rounding may have
        // shifted.
        charts.histogram.push_back(
            {low + width * static_cast<double>(b),
             b + 1 == bins ? sorted.back() : low + width * static_cast<double>(b + 1), 0});
    }
    for (const double x : sorted) {
        // The largest value divides out to index bins, one too far, and is pulled back into the
        // last bin. When all values are equal the width is 0 and everything goes into bin 0.
        const auto b = width > 0.0 ? static_cast<std::size_t>((x - low) / width) : 0;
        ++charts.histogram[std::min(b, bins - 1)].count;
    }
    // Densities in counts per bin: n w f(x).
    const double scale = static_cast<double>(sorted.size()) * (width > 0.0 ? width : 1.0);
    // The wider sigma sets the range, so both curves reach 4 sigma on each side and cover the data
    // as well.
    const double spread = std::max(figures.sigma_within, figures.sigma_overall);
    const double from = std::min(low, figures.mean - curve_sigmas * spread);
    const double to = std::max(sorted.back(), figures.mean + curve_sigmas * spread);
    // Boost's default policy throws a domain error unless the sigma is positive and finite.
    const boost::math::normal within(figures.mean, figures.sigma_within);
    const boost::math::normal overall(figures.mean, figures.sigma_overall);
    for (std::size_t k = 0; k < curve_points; ++k) {
        const double x =
            from + (to - from) * static_cast<double>(k) / static_cast<double>(curve_points - 1);
        charts.within_curve.push_back({x, scale * boost::math::pdf(within, x)});
        charts.overall_curve.push_back({x, scale * boost::math::pdf(overall, x)});
    }
}

void add_probability(CapabilityCharts &charts, const std::vector<double> &sorted,
                     const CapabilityFigures &figures)
{
    const std::size_t n = sorted.size();
    const std::size_t shown = std::min(n, probability_points);
    // Blom's plotting position, which stays strictly between 0 and 1 so the quantile is finite:
    // the first of 10 values gets 0.625 / 10.25 = 0.061.
    const auto quantile_of = [n](std::size_t i) {
        const double p = (static_cast<double>(i + 1) - 0.375) / (static_cast<double>(n) + 0.25);
        return boost::math::quantile(boost::math::normal(), p);
    };
    for (std::size_t k = 0; k < shown; ++k) {
        // Thins a long sample evenly and keeps both ends: 5 points from 9 values take indexes 0,
        // 2, 4, 6 and 8. A single point is handled apart to avoid dividing by zero. The quantile
        // uses the rank in the full sample.
        const std::size_t i = shown == 1 ? 0 : k * (n - 1) / (shown - 1);
        charts.probability.push_back({sorted[i], quantile_of(i)});
    }
    const double z_low = charts.probability.front().quantile;
    const double z_high = charts.probability.back().quantile;
    // The line of the fitted normal distribution, x = mean + sigma z, drawn between the outermost
    // plotted quantiles.
    charts.line_from = {figures.mean + figures.sigma_overall * z_low, z_low};
    charts.line_to = {figures.mean + figures.sigma_overall * z_high, z_high};
}

} // namespace

const char *dispersion_name(DispersionChart chart)
{
    switch (chart) {
    case DispersionChart::range:
        return "R";
    case DispersionChart::sd:
        return "S";
    case DispersionChart::moving_range:
        return "MR";
    }
    return "";
}

CapabilityCharts capability_charts(const std::vector<std::vector<double>> &subgroups,
                                   const CapabilityFigures &figures)
{
    CapabilityCharts charts;
    charts.individuals = std::all_of(subgroups.begin(), subgroups.end(),
                                     [](const auto &subgroup) { return subgroup.size() == 1; });
    for (const auto &subgroup : subgroups) {
        const SubgroupSummary summary = summary_of(subgroup);
        charts.means.push_back({true, summary.sum / static_cast<double>(summary.n), summary.n});
    }
    charts.centre = figures.mean;
    charts.mean_limits = control_limits(charts.means, charts.centre, figures.sigma_within);
    charts.dispersion_chart = dispersion_of(subgroups, figures, charts.individuals);
    add_dispersion(charts, subgroups);
    // Index where the most recent subgroups begin; the min keeps the unsigned subtraction from
    // wrapping and gives 0 for a short series.
    charts.first_recent = subgroups.size() - std::min(subgroups.size(), recent_subgroups);

    std::vector<double> sorted = values_in_order(subgroups);
    std::sort(sorted.begin(), sorted.end());
    add_histogram(charts, sorted, figures);
    add_probability(charts, sorted, figures);
    charts.within_span = {figures.mean - 3.0 * figures.sigma_within,
                          figures.mean + 3.0 * figures.sigma_within};
    charts.overall_span = {figures.mean - 3.0 * figures.sigma_overall,
                           figures.mean + 3.0 * figures.sigma_overall};
    return charts;
}

} // namespace zeptrend::spc
