/*
 * Measures how well subgrouped values fit their specification limits. capability_figures drives
 * the work: it summarises the values, estimates the spread within subgroups, and runs the same
 * index formulas once with that sigma and once with the overall one. It then adds the indices
 * about the target and the expected and observed parts per million. The limits are optional
 * throughout, so an index that needs an absent limit stays empty. Fewer than two values, or a
 * within sigma that is not positive, end in a DataError.
 */
#include "capability_study.h"

#include "anderson_darling.h"
#include "capability_intervals.h"
#include "spc_errors.h"
#include "within_sigma.h"

#include <boost/math/distributions/normal.hpp>

#include <algorithm>
#include <cmath>

namespace zeptrend::spc {

namespace {

constexpr double per_million = 1e6;

struct ValueSummary {
    std::int64_t n = 0;
    double mean = 0.0;
    double s = 0.0; // sample standard deviation, n - 1
    double minimum = 0.0;
    double maximum = 0.0;
    std::int64_t subgroups = 0;
};

ValueSummary summary_of_values(const std::vector<std::vector<double>> &subgroups)
{
    ValueSummary summary;
    double sum = 0.0;
    for (const auto &subgroup : subgroups) {
        for (const double x : subgroup) {
            // The first value seeds both extremes; starting from the default 0.0 would leave a
            // minimum of 0 for values that are all positive.
            summary.minimum = summary.n == 0 ? x : std::min(summary.minimum, x);
            summary.maximum = summary.n == 0 ? x : std::max(summary.maximum, x);
            sum += x;
            ++summary.n;
        }
        summary.subgroups += subgroup.empty() ? 0 : 1;
    }
    // The sample standard deviation below divides by n - 1, so a single value would divide by
    // zero.
    if (summary.n < 2) {
        throw DataError("a capability study needs at least two values; there " +
                        std::string(summary.n == 1 ? "is one" : "are none"));
    }
    // Means first, then the squares about the mean.
    summary.mean = sum / static_cast<double>(summary.n);
    // For 9, 10 and 11 the mean is 10, the squares sum to 2 and s is sqrt(2 / 2) = 1.
    double m_dx2 = 0.0;
    for (const auto &subgroup : subgroups) {
        for (const double x : subgroup) {
            m_dx2 += (x - summary.mean) * (x - summary.mean);
        }
    }
    summary.s = std::sqrt(m_dx2 / static_cast<double>(summary.n - 1));
    return summary;
}

// Decides the default sigma method: a spread within subgroups can be pooled only if some subgroup
// holds two values.
bool has_pair(const std::vector<std::vector<double>> &subgroups)
{
    return std::any_of(subgroups.begin(), subgroups.end(),
                       [](const std::vector<double> &subgroup) { return subgroup.size() >= 2; });
}

// The indices of one sigma of `nu` degrees of freedom: Cp with its
// chi-square interval, Cpu, Cpl and Cpk with Bissell's.
struct SigmaIndices {
    IndexEstimate both, upper, lower, worse;
};

IndexEstimate with_interval(double value, ConfidenceInterval interval)
{
    return {value, interval.lower, interval.upper};
}

// Both limits give the two-sided index, and each single limit gives its own. With limits 4 and 16,
// mean 11 and sigma 1, the two-sided index is 12 / 6 = 2, the upper 5 / 3 = 1.67 and the lower 7 /
// 3 = 2.33, so the worse is 1.67. Sigma is a divisor and must not be zero.
SigmaIndices indices_of(const ToleranceLimits &spec_limits, const ValueSummary &values,
                        double sigma, double nu, double confidence)
{
    SigmaIndices indices;
    const auto bissell = [&](double value) {
        return with_interval(value, bissell_interval(value, values.n, nu, confidence));
    };
    if (spec_limits.lower && spec_limits.upper) {
        const double c = (*spec_limits.upper - *spec_limits.lower) / (6.0 * sigma);
        indices.both = with_interval(c, chi_square_interval(c, nu, confidence));
    }
    if (spec_limits.upper) {
        indices.upper = bissell((*spec_limits.upper - values.mean) / (3.0 * sigma));
    }
    if (spec_limits.lower) {
        indices.lower = bissell((values.mean - *spec_limits.lower) / (3.0 * sigma));
    }
    if (indices.upper.value || indices.lower.value) {
        // An absent side counts as infinite, so the minimum falls on the side that exists; the
        // condition above rules out both being absent.
        indices.worse = bissell(std::min(indices.upper.value.value_or(HUGE_VAL),
                                         indices.lower.value.value_or(HUGE_VAL)));
    }
    return indices;
}

// The target of Cpm and Cpmk: the one set, or the midpoint of both limits.
std::optional<double> target_of(const ToleranceLimits &spec_limits)
{
    if (spec_limits.target) {
        return spec_limits.target;
    }
    if (spec_limits.lower && spec_limits.upper) {
        return (*spec_limits.lower + *spec_limits.upper) / 2.0;
    }
    return std::nullopt;
}

// Cpm with Boyles' interval, and Cpmk with Chen and Hsu's, about the
// target T with s = sigma_overall.
void add_taguchi_indices(CapabilityFigures &figures, const ValueSummary &values)
{
    const ToleranceLimits &spec_limits = figures.spec_limits;
    const std::optional<double> target = target_of(spec_limits);
    if (!target || !(spec_limits.lower || spec_limits.upper)) {
        return;
    }
    const double offset = values.mean - *target;
    // The spread about the target rather than the mean: s = 3 with a mean 4 away from the target
    // gives tau = 5, which lowers the index for being off target.
    const double tau = std::sqrt(values.s * values.s + offset * offset);
    if (spec_limits.lower && spec_limits.upper) {
        const double cpm = (*spec_limits.upper - *spec_limits.lower) / (6.0 * tau);
        const double nu = boyles_degrees_of_freedom(values.n, values.mean, values.s, *target);
        figures.cpm = with_interval(cpm, chi_square_interval(cpm, nu, figures.confidence));
    }
    // A missing limit is infinitely far away, so the other one is the nearer. When both are
    // equally near, the upper side is taken and passed on to the interval.
    const double to_upper = spec_limits.upper ? *spec_limits.upper - values.mean : HUGE_VAL;
    const double to_lower = spec_limits.lower ? values.mean - *spec_limits.lower : HUGE_VAL;
    const bool upper_side = to_upper <= to_lower;
    const double cpmk = std::min(to_upper, to_lower) / (3.0 * tau);
    figures.cpmk = with_interval(cpmk, cpmk_interval(cpmk, values.n, values.mean, values.s, *target,
                                                     upper_side, figures.confidence));
}

// Parts per million below LSL and above USL of the normal distribution
// with `mean` and `sigma`, each tail from the distribution function of its
// own side, so that neither is lost to 1 - F.
PartsPerMillion expected_ppm(const ToleranceLimits &spec_limits, double mean, double sigma)
{
    const boost::math::normal normal;
    PartsPerMillion ppm;
    if (spec_limits.lower) {
        // With LSL 4, mean 10 and sigma 2 the argument is -3, a tail of about 0.00135 or 1350 ppm.
        // The upper limit below swaps the subtraction, so that it too reads a lower tail.
        ppm.below = per_million * boost::math::cdf(normal, (*spec_limits.lower - mean) / sigma);
    }
    if (spec_limits.upper) {
        ppm.above = per_million * boost::math::cdf(normal, (mean - *spec_limits.upper) / sigma);
    }
    ppm.total = ppm.below.value_or(0.0) + ppm.above.value_or(0.0);
    return ppm;
}

PartsPerMillion observed_ppm(const ToleranceLimits &spec_limits,
                             const std::vector<std::vector<double>> &subgroups, std::int64_t n)
{
    std::int64_t below = 0;
    std::int64_t above = 0;
    for (const auto &subgroup : subgroups) {
        for (const double x : subgroup) {
            // The comparisons are strict: a value exactly on a limit counts as within it. One
            // value outside among 200 makes 5000 ppm.
            below += spec_limits.lower && x < *spec_limits.lower ? 1 : 0;
            above += spec_limits.upper && x > *spec_limits.upper ? 1 : 0;
        }
    }
    const double scale = per_million / static_cast<double>(n);
    PartsPerMillion ppm;
    if (spec_limits.lower) {
        ppm.below = scale * static_cast<double>(below);
    }
    if (spec_limits.upper) {
        ppm.above = scale * static_cast<double>(above);
    }
    ppm.total = ppm.below.value_or(0.0) + ppm.above.value_or(0.0);
    return ppm;
}

} // namespace

std::optional<WithinSigma> within_sigma_named(const std::string &name)
{
    if (name == "pooled") {
        return WithinSigma::pooled;
    }
    if (name == "range") {
        return WithinSigma::range;
    }
    if (name == "sd") {
        return WithinSigma::sd;
    }
    if (name == "mr") {
        return WithinSigma::moving_range;
    }
    // An unknown name is not an error here; the caller gets an empty result and decides.
    return std::nullopt;
}

const char *within_sigma_text(WithinSigma method)
{
    switch (method) {
    case WithinSigma::pooled:
        return "pooled s / c4";
    case WithinSigma::range:
        return "R-bar / d2";
    case WithinSigma::sd:
        return "S-bar / c4";
    case WithinSigma::moving_range:
        return "MR-bar / d2";
    }
    return "";
}

CapabilityFigures capability_figures(const std::vector<std::vector<double>> &subgroups,
                                     const ToleranceLimits &spec_limits,
                                     std::optional<WithinSigma> method, double confidence)
{
    const ValueSummary values = summary_of_values(subgroups);
    CapabilityFigures figures;
    figures.n = values.n;
    figures.subgroups = values.subgroups;
    figures.mean = values.mean;
    figures.minimum = values.minimum;
    figures.maximum = values.maximum;
    figures.sigma_overall = values.s;
    figures.confidence = confidence;
    figures.spec_limits = spec_limits;
    // A method given by the caller wins. Otherwise the moving range serves data with no subgroup
    // of two or more, where nothing can be pooled.
    figures.within_method =
        method.value_or(has_pair(subgroups) ? WithinSigma::pooled : WithinSigma::moving_range);
    const SigmaEstimate within = within_sigma(subgroups, figures.within_method);
    // Written as a negated comparison so that a NaN sigma is refused along with zero, before it is
    // used as a divisor.
    if (!(within.sigma > 0.0)) {
        throw DataError(std::string("sigma within subgroups (") +
                        within_sigma_text(figures.within_method) + ") cannot be formed: " +
                        (figures.within_method == WithinSigma::moving_range
                             ? "the values in order never differ"
                             : "no subgroup holds two values that differ"));
    }
    figures.sigma_within = within.sigma;
    figures.within_degrees_of_freedom = static_cast<double>(within.degrees_of_freedom);

    const SigmaIndices within_indices = indices_of(spec_limits, values, within.sigma,
                                                   figures.within_degrees_of_freedom, confidence);
    figures.cp = within_indices.both;
    figures.cpu = within_indices.upper;
    figures.cpl = within_indices.lower;
    figures.cpk = within_indices.worse;
    // The same formulas with the overall s, whose degrees of freedom are n - 1 instead of those of
    // the within estimate.
    const SigmaIndices overall_indices =
        indices_of(spec_limits, values, values.s, static_cast<double>(values.n - 1), confidence);
    figures.pp = overall_indices.both;
    figures.ppu = overall_indices.upper;
    figures.ppl = overall_indices.lower;
    figures.ppk = overall_indices.worse;
    // Reads the limits and the confidence from the figures, so both must be set before this call.
    add_taguchi_indices(figures, values);

    figures.expected_within = expected_ppm(spec_limits, values.mean, within.sigma);
    figures.expected_overall = expected_ppm(spec_limits, values.mean, values.s);
    figures.observed = observed_ppm(spec_limits, subgroups, values.n);
    figures.anderson_darling = anderson_darling(values_in_order(subgroups));
    return figures;
}

} // namespace zeptrend::spc
