// What the charts of a capability study show, formed from its subgroups and
// figures so that a front end only draws: the control chart of the subgroup
// means (or of the values) with its dispersion chart, the last subgroups'
// values, the histogram with the normal curves of both sigmas, the normal
// probability plot, and the spans of +-3 sigma against the specification limits.
#ifndef ZEPTREND_SPC_CAPABILITY_CHARTS_H
#define ZEPTREND_SPC_CAPABILITY_CHARTS_H

#include "capability_study.h"
#include "control_limits.h"

#include <cstdint>
#include <vector>

namespace zeptrend::spc {

// The subgroups shown as the study's recent values.
inline constexpr std::size_t recent_subgroups = 25;

struct Span {
    double lower = 0.0;
    double upper = 0.0;
};

struct HistogramBin {
    double from = 0.0;
    double to = 0.0; // the last bin holds its upper edge too
    std::int64_t count = 0;
};

struct CurvePoint {
    double x = 0.0;
    double y = 0.0;
};

struct ProbabilityPoint {
    double value = 0.0;    // an ordered value
    double quantile = 0.0; // the standard normal quantile of its plotting position
};

enum class DispersionChart { range, sd, moving_range };

struct CapabilityCharts {
    // The chart of subgroup means, or of the values when each subgroup holds
    // one: one point per subgroup, about the grand mean with sigma_within.
    bool individuals = false;
    std::vector<ChartedValue> means;
    double centre = 0.0;
    std::vector<PointLimits> mean_limits;
    // R (subgroups of at most 10 values, or with --sigma range), S, or MR
    // (one value per subgroup): per subgroup, absent for subgroups of one
    // value and the first moving range, with the limits of the X-bar-R,
    // X-bar-S or individuals chart from R-bar / d2, S-bar / c4 or MR-bar /
    // d2(2) (chart_limits.h); the centre line of the last point's count.
    DispersionChart dispersion_chart = DispersionChart::range;
    std::vector<ChartedValue> dispersion;
    std::vector<PointLimits> dispersion_limits; // beyond_limits set, ends_run not used
    double dispersion_centre = 0.0;
    std::size_t first_recent = 0; // of the last recent_subgroups subgroups
    // Equal bins from the smallest to the largest value, as many as
    // Sturges' rule gives (ceil(log2 n) + 1), and the normal densities of
    // sigma_within and sigma_overall about the mean scaled to counts per bin.
    std::vector<HistogramBin> histogram;
    std::vector<CurvePoint> within_curve;
    std::vector<CurvePoint> overall_curve;
    // Blom's plotting positions (i - 3/8) / (n + 1/4) of the ordered values
    // (G. Blom, Statistical Estimates and Transformed Beta-Variables, Wiley
    // 1958), at most `probability_points` of them, evenly by rank with both
    // ends, and the line mean + sigma_overall z through two of its quantiles.
    std::vector<ProbabilityPoint> probability;
    ProbabilityPoint line_from;
    ProbabilityPoint line_to;
    Span within_span;  // mean -+ 3 sigma_within
    Span overall_span; // mean -+ 3 sigma_overall
};

inline constexpr std::size_t probability_points = 1000;

// The charts of `figures`, formed from `subgroups` (the values it was formed
// from, in order, each subgroup of at least one value).
CapabilityCharts capability_charts(const std::vector<std::vector<double>> &subgroups,
                                   const CapabilityFigures &figures);

// The name of the dispersion chart's statistic: "R", "S", "MR".
const char *dispersion_name(DispersionChart chart);

} // namespace zeptrend::spc

#endif
