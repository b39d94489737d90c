// The control chart that a trend asks for beyond the statistic's own: a
// paired X-bar-R, X-bar-S or I-MR chart, a p, np, c or u chart, an EWMA or a
// tabular CUSUM, or the statistic's own chart with other rules or with
// limits from a baseline; its limits per element, the rules that each
// element breaks, and the dispersion or the sums that go with it.
#ifndef ZEPTREND_SPC_CHART_ANALYSIS_H
#define ZEPTREND_SPC_CHART_ANALYSIS_H

#include "chart_limits.h"
#include "process_store.h"
#include "run_rules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zeptrend::spc {

enum class ChartKind { own, xbar_r, xbar_s, i_mr, p, np, c, u, ewma, cusum };

// "xbar-r", "xbar-s", "i-mr", "p", "np", "c", "u", "ewma", "cusum";
// UsageError for another name.
ChartKind chart_kind_named(const std::string &name);

struct ChartRequest {
    ChartKind kind = ChartKind::own;
    std::optional<RuleSet> rules; // none: default_rules()
    // The baseline: element numbers (1-based, both included) or times, the
    // elements from limits_from up to limits_to (its end); "": from the
    // first or to the last element.
    std::string limits_from;
    std::string limits_to;
    double ewma_lambda = 0.2;
    double ewma_width = 3.0; // L
    double cusum_k = 0.5;    // in sigma
    double cusum_h = 5.0;    // in sigma
    // Limits kept with the characteristic for this chart are used unless
    // the limits are recomputed or a baseline is given.
    bool recompute = false;
    // The limits are to be kept with the characteristic: the chart is formed
    // from this trend alone.
    bool to_keep = false;

    // Whether anything beyond the statistic's own chart is asked for.
    bool asked() const
    {
        return kind != ChartKind::own || rules || !limits_from.empty() || !limits_to.empty() ||
               to_keep;
    }
    // Whether limits kept with the characteristic may replace those computed.
    bool uses_kept_limits() const
    {
        return !recompute && !to_keep && limits_from.empty() && limits_to.empty() &&
               kind != ChartKind::ewma && kind != ChartKind::cusum;
    }
};

// The chart's name in kept limits (PROCESS_CHART_LIMITS.chart): "own" for
// the statistic's own chart, its --chart name for the others.
const char *chart_kind_name(ChartKind kind);

struct ChartAnalysis {
    ChartKind kind = ChartKind::own;
    std::string name;        // "X-bar and R chart", ...
    std::string size_text;   // "n = 5", "n varying, mostly 5"
    std::string method;      // how sigma was estimated
    double sigma = 0.0;      // of one value (variables charts)
    bool limited = false;    // limits could be formed
    double centre = 0.0;     // of the chart
    std::string centre_from; // "the baseline's mean", "the target"
    RuleSet rules;
    std::size_t baseline_first = 0; // elements, both included
    std::size_t baseline_last = 0;
    bool baseline_chosen = false; // not every element
    std::int64_t most_common_count = 0;

    std::vector<std::optional<double>> plotted; // per element: what the chart plots
    std::vector<ControlBand> bands;             // its limits
    std::vector<std::vector<int>> signals;      // the rules each element breaks
    std::vector<bool> beyond_limits;            // rule 1 and the run of 8 about the
    std::vector<bool> run_of_8;                 // chart's own limits

    // Paired charts: "r", "s" or "mr", its statistic and limits per element,
    // and the rules each element's dispersion breaks: rule 1 alone, beyond
    // its limits.
    std::string dispersion_name;
    std::vector<std::optional<double>> dispersion;
    std::vector<ControlBand> dispersion_bands;
    std::vector<std::vector<int>> dispersion_signals;

    // c and u charts of subgroups with inspection sizes: each element's, the
    // sum of those of its subgroups (none where it has no result); empty
    // when the store keeps none.
    std::vector<std::optional<double>> inspection_sizes;
    // What the chart's reader should know of it, one sentence each.
    std::vector<std::string> notes;

    // EWMA: plotted holds z_i; CUSUM: the sums per element.
    std::vector<std::optional<CusumPoint>> cusum;

    // The baseline's first and last times ("" when the elements have none):
    // the start of its first element and the end of its last.
    std::string baseline_start_time;
    std::string baseline_end_time;
    // Limits kept with the characteristic for this chart: those in force
    // for some element, and per element the index among them of those that
    // gave its limits (none: the limits computed from this trend). Empty
    // when none are kept or they were not asked for.
    std::vector<PROCESS_CHART_LIMITS> kept_limits;
    std::vector<std::optional<std::size_t>> kept_in_force;
    // Where the limits came from, when limits are kept for this chart
    // (used or recomputed); "" otherwise.
    std::string limits_source;
};

} // namespace zeptrend::spc

#endif
