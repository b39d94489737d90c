// The trend extractions of a trend analysis: one OLMTRD_PROC call per
// request (several for calendar months, whose widths differ), their elements
// joined in order, and their summaries combined. The trend library's running
// range is process-wide: only analyse_trend, which holds the analysis lock,
// runs them.
#ifndef ZEPTREND_TREND_RUN_H
#define ZEPTREND_TREND_RUN_H

#include "store_access.h"
#include "trend_analysis.h"
#include "trend_period.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zeptrend::spc {

// Runs the requests over the characteristic `characteristic_id`, called
// `name`, of the store, whose last subgroup lies at `last_key`: requests
// after the first that begin beyond it are not made. Throws Cancelled when the user stopped it,
// DataError when the library delivered no data (with the store's reason) or a count wrapped past 32
// bits.
// `before` is called with each request's index before it is made; the
// elements of a request that `padded` marks are padded with empty ones to
// its count when the library ends it early (it ends a request where the data
// do, and a piece of a split request may end in empty intervals).
TrendElements run_trend_requests(const OpenStore &store, std::int32_t characteristic_id,
                                 const std::string &name, std::int32_t statistic_code,
                                 const std::vector<KeyRequest> &requests, std::int32_t last_key,
                                 const std::function<void(std::size_t)> &before = {},
                                 const std::vector<bool> &padded = {});

} // namespace zeptrend::spc

#endif
