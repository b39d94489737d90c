// What a control chart of a trend needs beyond the library's results: the
// centre line and sigma of the values behind its elements, and for the
// per-value statistics the subgroup each element came from. The values are
// those that the trend library reads, seen as its selection delivers them or
// read from the store again through the database library's own selection,
// and chosen as the trend library chooses them.
#ifndef ZEPTREND_TREND_CONTROL_H
#define ZEPTREND_TREND_CONTROL_H

#include "stored_selection.h"
#include "subgroup_sums.h"
#include "trend_analysis.h"
#include "trend_period.h"

#include <cstdint>
#include <deque>
#include <exception>
#include <vector>

namespace zeptrend::spc {

// The control data of interval means (code 0: the subgroups in the
// intervals of the requests, pooled s), gathered while the object lives from
// the entries that the first trend extraction's selection delivers, so that
// the store is not read a second time: the sums of each subgroup's accepted
// values as its value entries come, then, as the subgroup entries follow,
// those of the subgroups whose keys lie in the intervals.
class IntervalMeansWatch {
public:
    IntervalMeansWatch(const PROCESS_CHARACTERISTIC_RECORD &characteristic,
                       const std::vector<KeyRequest> &requests);
    ~IntervalMeansWatch();
    IntervalMeansWatch(const IntervalMeansWatch &) = delete;
    IntervalMeansWatch &operator=(const IntervalMeansWatch &) = delete;

    // After the extraction.
    TrendControl control() const;

private:
    static void ZEP_HOST_CALL see(void *context, const void *entries, std::int32_t count,
                                  std::int32_t kind);
    void see_values(const void *entries, std::int32_t count);
    void see_subgroups(const void *entries, std::int32_t count);
    void end_subgroup();

    // The trend library fetches the value entries first, then the subgroup
    // entries; a later selection is not watched.
    enum class Phase { values, subgroups, done };

    PROCESS_CHARACTERISTIC_RECORD characteristic_;
    std::vector<KeyRequest> requests_;
    Phase phase_ = Phase::values;
    std::deque<SubgroupSummary> summaries_; // by subgroup index
    std::int32_t subgroup_index_ = -1;      // of the values being gathered
    std::vector<double> values_;            // its accepted values
    std::size_t subgroups_seen_ = 0;
    SubgroupSums sums_;
    std::exception_ptr failure_; // from a watcher call, which must not throw
};

// The control data of a trend of `characteristic` of the per-value codes,
// read from the store after the extraction: 11 (subgroup means: the first
// `delivered` subgroups with an accepted value, pooled s) and 10 (individual
// values: the first `delivered` accepted values, moving range). The other
// codes give charted false without reading the store (interval means have
// an IntervalMeansWatch).
TrendControl trend_control(const OpenStore &store,
                           const PROCESS_CHARACTERISTIC_RECORD &characteristic,
                           std::int32_t statistic_code, std::int64_t delivered);

} // namespace zeptrend::spc

#endif
