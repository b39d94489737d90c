/*
 * Turns counts and inspected sizes into the plotted values, centres and 3 sigma limits of the p,
 * np, c and u charts. Each chart gets one rate from baseline_rate and passes it to attribute_chart
 * inside small functions that give the plotted value, the centre and sigma, and the highest
 * possible value of a point. The p and np charts use binomial sigmas, the c and u charts Poisson
 * ones.
 */
#include "chart_limits.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace zeptrend::spc {

namespace {

// An element inspected nothing has no point.
bool counted(const AttributeCount &c) { return c.present && c.size > 0.0; }

// sum count / sum size over the baseline, or the mean count when `by_size`
// is false; the known centre where there is one.
double baseline_rate(const std::vector<AttributeCount> &counts, const Baseline &baseline,
                     bool by_size, const std::optional<KnownParameters> &known)
{
    if (known) {
        return known->centre;
    }
    double count = 0.0;
    double size = 0.0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (counted(counts[i]) && baseline.contains(i)) {
            count += counts[i].count;
            // Counts 2 and 4 with sizes 50 and 100 give 6 / 150 = 0.04 by size, or 6 / 2 = 3 as
            // the mean count.
            size += by_size ? counts[i].size : 1.0;
        }
    }
    // A baseline without counted elements gives a rate of 0.
    return size > 0.0 ? count / size : 0.0;
}

// The chart of `plotted` with each point's centre and sigma from `model`,
// the limits 3 sigma about the centre clipped to [0, ceiling(point)].
AttributeChart attribute_chart(const std::vector<AttributeCount> &counts, double centre,
                               const std::function<double(const AttributeCount &)> &plotted,
                               const std::function<ControlBand(const AttributeCount &)> &model,
                               const std::function<double(const AttributeCount &)> &ceiling)
{
    AttributeChart chart;
    chart.centre = centre;
    for (const AttributeCount &c : counts) {
        chart.values.push_back(counted(c) ? std::optional<double>(plotted(c)) : std::nullopt);
        // An uncounted element still gets an empty value and a default band, so values and limits
        // keep the indexes of counts.
        if (!counted(c)) {
            chart.limits.push_back({});
            continue;
        }
        // The model fills only centre and sigma; its zero limits are placeholders replaced here.
        // For a p chart with p = 0.04 and size 100, sigma is 0.0196, so the lower limit is clipped
        // to 0 and the upper is 0.0988.
        ControlBand b = model(c);
        b.lower = std::max(0.0, b.centre - 3.0 * b.sigma);
        b.upper = std::min(ceiling(c), b.centre + 3.0 * b.sigma);
        chart.limits.push_back(b);
    }
    return chart;
}

constexpr double unbounded = std::numeric_limits<double>::infinity();

} // namespace

AttributeChart p_chart(const std::vector<AttributeCount> &counts, const Baseline &baseline,
                       const std::optional<KnownParameters> &known)
{
    const double p = baseline_rate(counts, baseline, true, known);
    return attribute_chart(
        counts, p, [](const AttributeCount &c) { return c.count / c.size; },
        [p](const AttributeCount &c) {
            return ControlBand{p, 0.0, 0.0, std::sqrt(p * (1.0 - p) / c.size)};
        },
        [](const AttributeCount &) { return 1.0; });
}

AttributeChart np_chart(const std::vector<AttributeCount> &counts, const Baseline &baseline,
                        const std::optional<KnownParameters> &known)
{
    const double p = baseline_rate(counts, baseline, true, known);
    return attribute_chart(
        counts, p, [](const AttributeCount &c) { return c.count; },
        [p](const AttributeCount &c) {
            // The centre moves with the size: p = 0.04 and 50 inspected give 2. The chart's own
            // centre remains the fraction p, and a known centre must be a fraction too.
            return ControlBand{c.size * p, 0.0, 0.0, std::sqrt(c.size * p * (1.0 - p))};
        },
        [](const AttributeCount &c) { return c.size; });
}

AttributeChart c_chart(const std::vector<AttributeCount> &counts, const Baseline &baseline,
                       const std::optional<KnownParameters> &known)
{
    // Sizes do not scale this chart, but an element still needs a size above 0 to count.
    const double c_bar = baseline_rate(counts, baseline, false, known);
    return attribute_chart(
        counts, c_bar, [](const AttributeCount &c) { return c.count; },
        [c_bar](const AttributeCount &) {
            return ControlBand{c_bar, 0.0, 0.0, std::sqrt(c_bar)};
        },
        [](const AttributeCount &) { return unbounded; });
}

AttributeChart u_chart(const std::vector<AttributeCount> &counts, const Baseline &baseline,
                       const std::optional<KnownParameters> &known)
{
    const double u = baseline_rate(counts, baseline, true, known);
    return attribute_chart(
        counts, u, [](const AttributeCount &c) { return c.count / c.size; },
        [u](const AttributeCount &c) {
            // A rate per unit may exceed 1, so there is no ceiling. With u = 0.5 and size 4, sigma
            // is 0.354 and the upper limit 1.56.
            return ControlBand{u, 0.0, 0.0, std::sqrt(u / c.size)};
        },
        [](const AttributeCount &) { return unbounded; });
}

} // namespace zeptrend::spc
