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
#include <string>
#include <vector>

namespace zeptrend {

// The stored subgroup that an element of a per-value statistic came from.
struct ElementSource {
    int32_t subgroup_id = 0;
    std::string recorded_at;
};

struct TrendControl {
    bool charted = false;     // mean, individuals and subgroup-means have control limits
    double centre = 0.0;      // CL: the grand mean
    SigmaEstimate sigma;      // sigma.sigma 0: no limits can be formed
    const char *method = "";  // how sigma was estimated
    std::vector<ElementSource> sources; // per-value statistics: each element's subgroup
};

// The control data of a trend of `characteristic`, read from the store
// after the extraction. Codes 0 (interval means: the subgroups in the
// intervals of the requests, pooled s), 11 (subgroup means: the first
// `delivered` subgroups with an accepted value, pooled s) and 10 (individual
// values: the first `delivered` accepted values, moving range) are charted;
// the others give charted false without reading the store.
TrendControl trend_control(const OpenStore &store,
                           const PROCESS_CHARACTERISTIC_RECORD &characteristic,
                           std::int32_t statistic_code, const std::vector<KeyRequest> &requests,
                           std::int64_t delivered);

} // namespace zeptrend

#endif
