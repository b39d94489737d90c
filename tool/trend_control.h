// What a control chart of a trend needs beyond the library's results: the
// centre line and sigma of the values behind its elements, and for the
// per-value statistics the subgroup each element came from. The values are
// read from the store again, through the database library's own selection,
// and chosen as the trend library chooses them.
#ifndef ZEPTREND_TREND_CONTROL_H
#define ZEPTREND_TREND_CONTROL_H

#include "sigma_estimate.h"
#include "stored_selection.h"
#include "trend_period.h"

#include <cstdint>
#include <vector>

namespace zeptrend {

struct TrendControl {
    bool charted = false;     // mean, individuals and subgroup-means have control limits
    double centre = 0.0;      // CL: the grand mean
    SigmaEstimate sigma;      // sigma.sigma 0: no limits can be formed
    const char *method = "";  // how sigma was estimated
    std::vector<const StoredSubgroup *> sources; // per-value statistics: each element's subgroup
};

// Codes 0 (interval means: the subgroups in the intervals of the requests,
// pooled s), 11 (subgroup means: the first `delivered` subgroups with an
// accepted value, pooled s) and 10 (individual values: the first `delivered`
// accepted values, moving range) are charted; other codes give charted
// false. `subgroups` must outlive the result.
TrendControl trend_control(const std::vector<StoredSubgroup> &subgroups,
                           std::int32_t statistic_code, const std::vector<KeyRequest> &requests,
                           std::int64_t delivered);

} // namespace zeptrend

#endif
