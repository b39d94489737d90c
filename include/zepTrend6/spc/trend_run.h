// The trend extractions of zeptrend trend: one OLMTRD_PROC call per request
// (several for calendar months, whose widths differ), their elements joined
// in order, and their summaries combined.
#ifndef ZEPTREND_TREND_RUN_H
#define ZEPTREND_TREND_RUN_H

#include "store_access.h"
#include "trend_period.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zeptrend {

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

// Runs the requests over the characteristic `characteristic_id`, called
// `name`, of the store, whose last subgroup lies at `last_key`: requests
// after the first that begin beyond it are not made. Throws Cancelled when the user stopped it,
// DataError when the library delivered no data (with the store's reason) or a count wrapped past 32
// bits.
TrendElements run_trend_requests(const OpenStore &store, std::int32_t characteristic_id,
                                 const std::string &name, std::int32_t statistic_code,
                                 const std::vector<KeyRequest> &requests, std::int32_t last_key);

} // namespace zeptrend

#endif
