// Control limits of the charts beyond the classic chart of means: the
// dispersion charts paired with a chart of means or of individual values
// (R, S and moving range), the attribute charts (p, np, c, u), the EWMA and
// the tabular CUSUM; each from the elements of a baseline, Phase I, and
// applied unchanged to every element after it, Phase II (D. C. Montgomery,
// Introduction to Statistical Quality Control, 6th ed., Wiley 2009,
// chapters 6, 7 and 9), or from parameters known beforehand. Where the counts behind the points
// differ, each point's limits are those of its own count.
#ifndef ZEPTREND_SPC_CHART_LIMITS_H
#define ZEPTREND_SPC_CHART_LIMITS_H

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace zeptrend::spc {

// The centre line and the limits of one point, and the standard deviation
// of its plotted statistic, whose multiples are the zones of the run rules.
struct ControlBand {
    double centre = 0.0;
    double lower = 0.0;
    double upper = 0.0;
    double sigma = 0.0;
};

// The elements from which limits are computed, first to last (0-based, both
// included); by default every element.
struct Baseline {
    std::size_t first = 0;
    std::size_t last = std::numeric_limits<std::size_t>::max();
    bool contains(std::size_t element) const { return element >= first && element <= last; }
};

// What a subgroup of variables data holds: its count, mean, range and
// standard deviation (n - 1 divisor); absent for an element without values.
struct SubgroupStatistics {
    bool present = false;
    std::int64_t n = 0;
    double mean = 0.0;
    double range = 0.0;
    double sd = 0.0;
};

// A chart's centre and sigma known beforehand (limits kept from an earlier
// baseline) in place of those of the baseline: sigma of one value for the
// paired charts; for the attribute charts the centre alone, p-bar, c-bar or
// u-bar.
struct KnownParameters {
    double centre = 0.0;
    double sigma = 0.0;
};

// A paired chart: the chart of means or of individual values and its
// dispersion chart, with sigma estimated from the dispersion.
struct PairedChart {
    double centre = 0.0;               // of the location chart: the baseline's grand mean
    double sigma = 0.0;                // 0: the baseline's dispersion cannot give it
    std::vector<ControlBand> location; // per element
    std::vector<std::optional<double>> dispersion; // R, S or MR per element, where formed
    std::vector<ControlBand> dispersion_limits;    // per element
};

// X-bar and R: sigma = the mean of R_i / d2(n_i) over the baseline's
// subgroups of two or more values (R-bar / d2 for equal counts); X-bar
// limits CL +- 3 sigma / sqrt(n_i), R limits D3(n_i) and D4(n_i) times
// d2(n_i) sigma.
PairedChart xbar_r_chart(const std::vector<SubgroupStatistics> &subgroups, const Baseline &baseline,
                         const std::optional<KnownParameters> &known = std::nullopt);

// X-bar and S: sigma = the mean of S_i / c4(n_i) (S-bar / c4 for equal
// counts); S limits B3(n_i) and B4(n_i) times c4(n_i) sigma.
PairedChart xbar_s_chart(const std::vector<SubgroupStatistics> &subgroups, const Baseline &baseline,
                         const std::optional<KnownParameters> &known = std::nullopt);

// Individuals and moving range: sigma = MR-bar / d2(2) over the moving
// ranges of consecutive values within the baseline, CL their mean; MR
// limits 0 and D4(2) MR-bar. MR_i is |x_i - x_(i-1)| of consecutive values
// present.
PairedChart individuals_mr_chart(const std::vector<std::optional<double>> &values,
                                 const Baseline &baseline,
                                 const std::optional<KnownParameters> &known = std::nullopt);

// Counts for an attribute chart: the defectives (p, np) or defects (c, u)
// of each element and its size: the items inspected (p, np) or the
// inspection units (u; the c chart does not use it). An element of size 0
// has no point.
struct AttributeCount {
    bool present = false;
    double count = 0.0;
    double size = 0.0;
};

struct AttributeChart {
    double centre = 0.0;                       // p-bar, c-bar or u-bar of the baseline
    std::vector<std::optional<double>> values; // p_i, np_i, c_i or u_i
    std::vector<ControlBand> limits;
};

// p: p_i = D_i / n_i about p-bar = sum D / sum n, limits p-bar +- 3
// sqrt(p-bar (1 - p-bar) / n_i) clipped at 0 and 1.
AttributeChart p_chart(const std::vector<AttributeCount> &counts, const Baseline &baseline,
                       const std::optional<KnownParameters> &known = std::nullopt);
// np: D_i about n_i p-bar, limits +- 3 sqrt(n_i p-bar (1 - p-bar)) clipped
// at 0 and n_i.
AttributeChart np_chart(const std::vector<AttributeCount> &counts, const Baseline &baseline,
                        const std::optional<KnownParameters> &known = std::nullopt);
// c: c_i about c-bar, the mean count, limits +- 3 sqrt(c-bar) clipped at 0.
AttributeChart c_chart(const std::vector<AttributeCount> &counts, const Baseline &baseline,
                       const std::optional<KnownParameters> &known = std::nullopt);
// u: u_i = c_i / a_i about u-bar = sum c / sum a, limits +- 3 sqrt(u-bar /
// a_i) clipped at 0.
AttributeChart u_chart(const std::vector<AttributeCount> &counts, const Baseline &baseline,
                       const std::optional<KnownParameters> &known = std::nullopt);

// The EWMA z_i = lambda x_i + (1 - lambda) z_(i-1), z_0 = centre, with the
// exact limits centre +- L sqrt(Var z_i), Var z_i = (1 - lambda)^2 Var
// z_(i-1) + lambda^2 sigma_i^2: centre +- L sigma sqrt(lambda / (2 - lambda)
// (1 - (1 - lambda)^(2i))) for points of one count (Lucas and Saccucci,
// Technometrics 32, 1990). Elements without a value leave z as it was.
struct EwmaChart {
    std::vector<std::optional<double>> ewma;
    std::vector<ControlBand> limits;
};

EwmaChart ewma_chart(const std::vector<std::optional<double>> &values,
                     const std::vector<double> &point_sigma, double centre, double lambda,
                     double width);

// The tabular CUSUM: C+_i = max(0, x_i - (centre + k sigma_i) + C+_(i-1)),
// C-_i = max(0, (centre - k sigma_i) - x_i + C-_(i-1)), from 0; a point
// signals while either sum exceeds the decision interval H = h sigma_i
// (Montgomery, section 9.1.2). The sums go on after a signal.
struct CusumPoint {
    double upper = 0.0; // C+
    double lower = 0.0; // C-, a sum of shortfalls, >= 0
    double h = 0.0;     // H in the data's units
    bool signal = false;
};

std::vector<std::optional<CusumPoint>> cusum_chart(const std::vector<std::optional<double>> &values,
                                                   const std::vector<double> &point_sigma,
                                                   double centre, double k, double h);

} // namespace zeptrend::spc

#endif
