/*
 * Turns a trend's control chart into a drawing by rewriting copies of the statistic's own chart
 * input and passing them to trend_chart. The main panel takes its values, signals and limits from
 * the analysis; for a CUSUM it is rebuilt around the two sums. A chart with a named dispersion
 * gets a second panel below, made afresh from the same base input. Limits are drawn only when an
 * element is found to carry their labels.
 */
#include "chart_panels.h"

#include "chart/number_text.h"

#include "zepTrend6.h"

#include <algorithm>

namespace zeptrend {

namespace {

// One entry per band in the same order, so that limits and points share an index.
std::vector<spc::PointLimits> limits_of(const std::vector<spc::ControlBand> &bands)
{
    std::vector<spc::PointLimits> limits;
    for (const spc::ControlBand &b : bands) {
        limits.push_back({b.lower, b.upper, false, false});
    }
    return limits;
}

std::vector<double> centres_of(const std::vector<spc::ControlBand> &bands)
{
    std::vector<double> centres;
    for (const spc::ControlBand &b : bands) {
        centres.push_back(b.centre);
    }
    return centres;
}

// The first element with the most common count, whose limits label the lines.
std::optional<std::size_t> labelling_element(const spc::TrendAnalysis &analysis,
                                             const std::vector<bool> &present)
{
    const spc::TrendElements &run = analysis.elements;
    for (std::size_t i = 0; i < run.size(); ++i) {
        // An element that is not drawn cannot carry the label: with counts 5, 4, 5, a most common
        // count of 5 and the first element absent, the third is chosen.
        if (present[i] && run.counts[i] == analysis.chart->most_common_count) {
            return i;
        }
    }
    // The callers answer this by dropping the limits they have just set.
    return std::nullopt;
}

// The x where the baseline ends: the end of its last element.
double baseline_end(const TrendChartInput &input, std::size_t last)
{
    return input.points[last].x + input.half_widths[last];
}

// Reads as chart name, characteristic, then the size text in brackets, with the source of sigma
// added only when a method is named.
std::string title_of(const spc::TrendAnalysis &analysis)
{
    const spc::ChartAnalysis &chart = *analysis.chart;
    return chart.name + " of " + analysis.characteristic.name + " (" + chart.size_text +
           (chart.method.empty() ? "" : ", sigma from " + chart.method) + ")";
}

} // namespace

SvgChart chart_of_analysis(TrendChartInput base, const spc::TrendAnalysis &analysis,
                           bool spec_lines)
{
    const spc::ChartAnalysis &chart = *analysis.chart;
    // base itself stays unchanged, as the CUSUM, the baseline and the dispersion panel read it
    // again below.
    TrendChartInput main = base;
    main.title = title_of(analysis);
    // Specification limits must be wanted by the base and suit the statistic; spec_lines widens
    // this to other statistics, but not to CUSUM or EWMA charts.
    main.with_specification = base.with_specification &&
                              (analysis.statistic_code == OLMTRD_STAT_INDIVIDUALS || spec_lines) &&
                              chart.kind != spc::ChartKind::cusum &&
                              chart.kind != spc::ChartKind::ewma;
    // The base's own lines and flags go first. The loop below appends one signal per point, so
    // flags left over would shift all the new ones.
    main.centre.reset();
    main.limits.clear();
    main.signals.clear();
    main.signal_legend =
        "a signal of the rules (" + std::string(spc::family_name(chart.rules.family)) + ")";
    for (std::size_t i = 0; i < base.points.size(); ++i) {
        main.present[i] = base.present[i] && chart.plotted[i].has_value();
        // The 0.0 only fills the place of an absent value; present marks the element as not
        // plotted.
        main.points[i].y = chart.plotted[i].value_or(0.0);
        main.signals.push_back(!chart.signals[i].empty());
    }
    if (chart.kind == spc::ChartKind::ewma) {
        main.legend = "EWMA";
    } else if (chart.kind == spc::ChartKind::p) {
        main.legend = main.y_label = "proportion";
    } else if (chart.kind == spc::ChartKind::np) {
        main.legend = main.y_label = "defectives";
    } else if (chart.kind == spc::ChartKind::c) {
        main.legend = main.y_label = "defects";
    } else if (chart.kind == spc::ChartKind::u) {
        main.legend = main.y_label = "defects per unit";
    }
    // A CUSUM is left out here because its limits are +-H, set in its own block below.
    if (chart.limited && chart.kind != spc::ChartKind::cusum) {
        main.centres = centres_of(chart.bands);
        main.limits = limits_of(chart.bands);
        main.label_element = labelling_element(analysis, main.present);
        if (!main.label_element) {
            main.limits.clear();
            main.centres.clear();
        }
    }
    if (chart.kind == spc::ChartKind::cusum) {
        // C+ above and C- below zero, within +-H.
        TrendChartInput sums = main;
        // Starts from main to keep its title, signals and legend of signals, and replaces what is
        // drawn.
        sums.legend = "C+";
        sums.y_label = "cumulative sum";
        sums.centres.assign(base.points.size(), 0.0);
        std::vector<spc::PointLimits> h;
        for (std::size_t i = 0; i < base.points.size(); ++i) {
            const auto &point = chart.cusum[i];
            sums.points[i].y = point ? point->upper : 0.0;
            sums.present[i] = point.has_value();
            // Elements without sums get a zero entry too, which keeps h aligned with the points.
            // With h = 5 the limits are -5 and 5.
            h.push_back({point ? -point->h : 0.0, point ? point->h : 0.0, false, false});
        }
        sums.limits = chart.limited ? h : std::vector<spc::PointLimits>{};
        sums.label_element = labelling_element(analysis, sums.present);
        // Only the limits go; the centre line at zero stays, as it does not depend on them.
        if (!sums.label_element) {
            sums.limits.clear();
        }
        // From here on the baseline and the drawing treat the sums as the main chart.
        main = sums;
    }
    // The index is checked before baseline_end uses it to read the points and half widths.
    if (chart.baseline_chosen && chart.baseline_last < base.points.size()) {
        main.baseline_end = baseline_end(base, chart.baseline_last);
    }
    SvgChart drawn = trend_chart(main, analysis.characteristic);
    // trend_chart has drawn C+ only. The lower sum is held as a positive size and plotted below
    // zero, 2.5 at -2.5, hence the legend -C-. Elements without sums are skipped.
    if (chart.kind == spc::ChartKind::cusum) {
        std::vector<std::vector<ChartPoint>> lower(1);
        for (std::size_t i = 0; i < base.points.size(); ++i) {
            if (chart.cusum[i]) {
                lower.back().push_back({base.points[i].x, -chart.cusum[i]->lower});
            }
        }
        drawn.add_lines(std::move(lower), ChartStyle::fit, "-C-");
    }
    if (chart.dispersion_name.empty()) {
        return drawn;
    }
    // Taken from base, not main, so that the main chart's values, limits and label element do not
    // carry over.
    TrendChartInput panel = base;
    std::string upper = chart.dispersion_name;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    panel.title = upper + " chart";
    // Any name other than r or s is labelled as a moving range.
    panel.y_label = panel.legend = chart.dispersion_name == "r"   ? "range"
                                   : chart.dispersion_name == "s" ? "standard deviation"
                                                                  : "moving range";
    panel.with_specification = false;
    panel.reference.reset();
    panel.centre.reset();
    panel.signals.clear();
    panel.signal_legend = "beyond a limit";
    for (std::size_t i = 0; i < base.points.size(); ++i) {
        panel.present[i] = chart.dispersion[i].has_value();
        panel.points[i].y = chart.dispersion[i].value_or(0.0);
        panel.signals.push_back(!chart.dispersion_signals[i].empty());
    }
    if (chart.limited) {
        panel.centres = centres_of(chart.dispersion_bands);
        panel.limits = limits_of(chart.dispersion_bands);
        // Searched again with this panel's own presence, as an element may have a plotted value
        // but no dispersion; the two panels can thus be labelled at different elements.
        panel.label_element = labelling_element(analysis, panel.present);
        if (!panel.label_element) {
            panel.limits.clear();
            panel.centres.clear();
        }
    }
    // Marks the end of the baseline at the same x in both panels.
    if (main.baseline_end) {
        panel.baseline_end = main.baseline_end;
    }
    drawn.add_panel_below(trend_chart(panel, analysis.characteristic));
    return drawn;
}

} // namespace zeptrend
