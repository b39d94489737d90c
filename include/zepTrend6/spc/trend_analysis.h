// One trend of a characteristic of an open process store, analysed: the
// trend library's elements (intervals in keys, intervals in time, or one
// element per value or subgroup), for a chart of means or of individual
// values their centre line, sigma, control limits and signals, and notes on
// what came back short of the request. The analysis writes nothing
// anywhere; it fails with the errors of spc_errors.h.
#ifndef ZEPTREND_SPC_TREND_ANALYSIS_H
#define ZEPTREND_SPC_TREND_ANALYSIS_H

#include "chart_analysis.h"
#include "control_limits.h"
#include "limits_in_force.h"
#include "sigma_estimate.h"
#include "store_access.h"
#include "trend_period.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zeptrend::spc {

// The most elements that a trend may ask for: their arrays are allocated
// before the trend library fills them.
inline constexpr std::int32_t largest_trend = 1000000;

struct TrendRequest {
    std::string characteristic; // name or decimal id
    std::int32_t statistic_code = 0;
    std::int32_t first_start = 0;    // intervals in keys; not used by the per-value statistics
    std::int32_t interval_width = 1; // nor by intervals in time
    std::int32_t interval_count = 0; // intervals or elements asked for; in time 0: as far as
                                     // window.to or the stored data reach
    TimeWindow window;               // intervals in time when window.every is set
    LimitOverrides overrides;        // limits to look at in place of the stored ones
    ChartRequest chart;              // a chart beyond the statistic's own
};

// The trend library's elements, joined over its requests.
struct TrendElements {
    std::int32_t statistic_code = 0;
    std::vector<double> results;
    std::vector<std::int32_t> counts;
    std::vector<std::int32_t> starts; // interval statistics: each interval's first key
    std::vector<std::int32_t> ends;   // and the key at which it ends
    std::int32_t subgroups_read = 0;
    std::int32_t values_read = 0;
    std::int64_t value_total = 0; // values that went into the series
    double minimum = 0.0;         // the library's running range over the requests with a result
    double maximum = 0.0;
    std::size_t asked = 0; // elements asked for

    std::size_t size() const { return results.size(); }
    // Values went into the element and, for the standard deviation and the
    // capability indices, at least the three that they need; otherwise the
    // library leaves or writes a 0 that is no result.
    bool has_result(std::size_t element) const;
};

// The stored subgroup that an element of a per-value statistic came from.
struct ElementSource {
    int32_t subgroup_id = 0;
    std::string recorded_at;
};

struct TrendControl {
    bool charted = false;               // mean, individuals and subgroup-means have control limits
    double centre = 0.0;                // CL: the grand mean
    SigmaEstimate sigma;                // sigma.sigma 0: no limits can be formed
    const char *method = "";            // how sigma was estimated
    std::vector<ElementSource> sources; // per-value statistics: each element's subgroup
};

struct TrendAnalysis {
    PROCESS_CHARACTERISTIC_RECORD characteristic{}; // without its counts
    std::int32_t statistic_code = 0;
    bool per_value = false;                    // elements are values or subgroups
    std::optional<zep_time::KeyTime> key_time; // what the interval keys count, when times
    TrendElements elements;
    std::int64_t elements_with_result = 0;
    TrendControl control;
    std::vector<PointLimits> limits; // per element; empty: no limits (none charted, or sigma 0)
    std::int64_t points_beyond_limits = 0;
    std::int64_t points_ending_run = 0;
    // Per element, the specification limits in force for it, when they
    // changed over time; empty: the characteristic's own for every element.
    std::vector<SpecificationLimits> spec_limits;
    // Per interval in time, the subgroups counted in it whose periods reach
    // beyond it; empty when there are none.
    std::vector<std::int32_t> straddling;
    // Why fewer elements than asked for came back, why a chart has no
    // limits: one sentence each, for the caller to show.
    std::vector<std::string> notes;
    // The chart that request.chart asks for, when it asks for one.
    std::optional<ChartAnalysis> chart;

    // The elements are intervals in time.
    bool in_time() const { return key_time.has_value() && !per_value; }
};

// Analyses `request` over `store`. Analyses of one process run one after
// the other, whichever threads start them: the trend library's running
// range and the database library's entry watcher are process-wide.
// UsageError for intervals that the keys cannot hold or times asked of keys
// that are not times; DataError for a characteristic that is not there, one
// without what a capability index needs, a trend without any result, and a
// store that cannot be read; Cancelled when the user stopped the trend
// library.
TrendAnalysis analyse_trend(const OpenStore &store, const TrendRequest &request);

} // namespace zeptrend::spc

#endif
