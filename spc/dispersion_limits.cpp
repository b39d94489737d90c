/*
 * Builds paired charts of location and dispersion: X-bar with R, X-bar with s, and individuals
 * with moving ranges. The two subgroup charts first settle sigma, from known parameters or else
 * from the baseline's estimates, and hand it with their statistic and band function to one shared
 * builder. The individuals chart collects its ranges and baseline sums in one pass and sets its
 * limits in a second. The vectors filled here keep one entry per input element, so absent ones
 * stay aligned by index.
 */
#include "chart_constants.h"
#include "chart_limits.h"
#include "sigma_estimate.h"

#include <cmath>
#include <functional>

namespace zeptrend::spc {

namespace {

// The baseline's grand mean, sum n_i xbar_i / sum n_i.
double grand_mean_of(const std::vector<SubgroupStatistics> &subgroups, const Baseline &baseline)
{
    // Weighting by n makes this the mean of all the baseline's values: a subgroup of 2 with mean
    // 10 and one of 4 with mean 13 give 72 / 6 = 12. With no present subgroup in the baseline the
    // result is 0.
    double sum = 0.0;
    double n = 0.0;
    for (std::size_t i = 0; i < subgroups.size(); ++i) {
        if (subgroups[i].present && baseline.contains(i)) {
            sum += static_cast<double>(subgroups[i].n) * subgroups[i].mean;
            n += static_cast<double>(subgroups[i].n);
        }
    }
    return n > 0.0 ? sum / n : 0.0;
}

// The mean over the baseline's subgroups of two or more values of
// `unbiased`, each an estimate of sigma.
double mean_estimate(const std::vector<SubgroupStatistics> &subgroups, const Baseline &baseline,
                     const std::function<double(const SubgroupStatistics &)> &unbiased)
{
    // A single value shows no spread, so its subgroup is left out; the others count equally
    // whatever their size. With none left the estimate is 0.
    double sum = 0.0;
    std::size_t m = 0;
    for (std::size_t i = 0; i < subgroups.size(); ++i) {
        if (subgroups[i].present && subgroups[i].n >= 2 && baseline.contains(i)) {
            sum += unbiased(subgroups[i]);
            ++m;
        }
    }
    return m > 0 ? sum / static_cast<double>(m) : 0.0;
}

ControlBand band(double centre, double lower, double upper, double sigma)
{
    return {centre, lower, upper, sigma};
}

// The X-bar chart about the grand mean with sigma, and the dispersion of
// each subgroup of two or more values with its band from `limits`.
PairedChart paired(const std::vector<SubgroupStatistics> &subgroups, const Baseline &baseline,
                   const std::optional<KnownParameters> &known, double sigma,
                   const std::function<double(const SubgroupStatistics &)> &statistic,
                   const std::function<ControlBand(std::int64_t n)> &limits)
{
    PairedChart chart;
    chart.centre = known ? known->centre : grand_mean_of(subgroups, baseline);
    chart.sigma = sigma;
    for (const SubgroupStatistics &s : subgroups) {
        // The floor of 1 keeps the division finite for an empty subgroup, which still gets a
        // location band.
        const double n = static_cast<double>(std::max<std::int64_t>(s.n, 1));
        const double point_sigma = sigma / std::sqrt(n);
        chart.location.push_back(band(chart.centre, chart.centre - 3.0 * point_sigma,
                                      chart.centre + 3.0 * point_sigma, point_sigma));
        const bool formed = s.present && s.n >= 2;
        chart.dispersion.push_back(formed ? std::optional<double>(statistic(s)) : std::nullopt);
        chart.dispersion_limits.push_back(formed ? limits(s.n) : ControlBand{});
    }
    return chart;
}

} // namespace

PairedChart xbar_r_chart(const std::vector<SubgroupStatistics> &subgroups, const Baseline &baseline,
                         const std::optional<KnownParameters> &known)
{
    const double sigma =
        known ? known->sigma : mean_estimate(subgroups, baseline, [](const SubgroupStatistics &s) {
            // d2(n) is the mean range of n normal values in units of sigma, so the quotient
            // estimates sigma: a range of 4.652 in a subgroup of 5 gives 4.652 / 2.326 = 2.
            return s.range / d2(static_cast<int>(s.n));
        });
    return paired(
        subgroups, baseline, known, sigma, [](const SubgroupStatistics &s) { return s.range; },
        [sigma](std::int64_t n) {
            const int m = static_cast<int>(n);
            const double centre = d2(m) * sigma;
            return band(centre, D3(m) * centre, D4(m) * centre, d3(m) * sigma);
        });
}

PairedChart xbar_s_chart(const std::vector<SubgroupStatistics> &subgroups, const Baseline &baseline,
                         const std::optional<KnownParameters> &known)
{
    const double sigma =
        known ? known->sigma : mean_estimate(subgroups, baseline, [](const SubgroupStatistics &s) {
            return s.sd / c4(static_cast<double>(s.n));
        });
    return paired(
        subgroups, baseline, known, sigma, [](const SubgroupStatistics &s) { return s.sd; },
        [sigma](std::int64_t n) {
            const double c = c4(static_cast<double>(n));
            const double centre = c * sigma;
            const int m = static_cast<int>(std::min<std::int64_t>(n, 1 << 30));
            // The s of n normal values has mean c4 sigma and variance (1 - c4^2) sigma^2, hence
            // the square root as the sigma of the plotted statistic.
            return band(centre, B3(m) * centre, B4(m) * centre, std::sqrt(1.0 - c * c) * sigma);
        });
}

PairedChart individuals_mr_chart(const std::vector<std::optional<double>> &values,
                                 const Baseline &baseline,
                                 const std::optional<KnownParameters> &known)
{
    PairedChart chart;
    std::optional<double> previous;
    double sum = 0.0;
    std::size_t n = 0;
    double range_sum = 0.0;
    std::size_t ranges = 0;
    bool previous_in_baseline = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const bool in_baseline = baseline.contains(i);
        // `previous` is the last value present, so a range spans a gap: 5, nothing, 8 gives
        // nothing, nothing, 3.
        if (values[i] && previous) {
            chart.dispersion.push_back(std::fabs(*values[i] - *previous));
            // Both ends of the range must lie in the baseline, or a shift at its edge would enter
            // the estimate of sigma.
            if (in_baseline && previous_in_baseline) {
                range_sum += *chart.dispersion.back();
                ++ranges;
            }
        } else {
            chart.dispersion.push_back(std::nullopt);
        }
        if (values[i]) {
            if (in_baseline) {
                sum += *values[i];
                ++n;
            }
            previous = values[i];
            previous_in_baseline = in_baseline;
        }
    }
    chart.centre = known ? known->centre : n > 0 ? sum / static_cast<double>(n) : 0.0;
    // d2(2) is about 1.128: a known sigma of 1 puts the centre of the ranges there, and a mean
    // range of 1.128 gives back a sigma of 1 below.
    const double mr_bar = known        ? d2(2) * known->sigma
                          : ranges > 0 ? range_sum / static_cast<double>(ranges)
                                       : 0.0;
    chart.sigma = known ? known->sigma : mr_bar / d2(2);
    const ControlBand location = band(chart.centre, chart.centre - 3.0 * chart.sigma,
                                      chart.centre + 3.0 * chart.sigma, chart.sigma);
    const ControlBand range = band(mr_bar, D3(2) * mr_bar, D4(2) * mr_bar, d3(2) * chart.sigma);
    // A second pass, since the limits rest on sums over the whole baseline.
    for (std::size_t i = 0; i < values.size(); ++i) {
        chart.location.push_back(location);
        chart.dispersion_limits.push_back(chart.dispersion[i] ? range : ControlBand{});
    }
    return chart;
}

} // namespace zeptrend::spc
