/*
 * Works out the centre and sigma for a trend chart from the stored values behind it. trend_control
 * chooses by statistic: means use the pooled sigma of their subgroups, individuals the moving
 * range. Each path reads filtered values through for_each_stored_subgroup, whose callback returns
 * false to stop the reading. For subgroup means and individuals, `sources` is filled in step with
 * the elements counted against `delivered`.
 */
#include "trend_control.h"

#include "zepTrend6.h"

#include <algorithm>

namespace zeptrend {

namespace {

constexpr const char *pooled_method = "pooled s / c4";
constexpr const char *moving_range_method = "MR-bar / 1.128";

// Whether a subgroup of key `key` falls into one of the requested intervals.
bool in_intervals(std::int32_t key, const std::vector<KeyRequest> &requests)
{
    return std::any_of(requests.begin(), requests.end(), [key](const KeyRequest &request) {
        // The end is exclusive: a start of 100 with 3 intervals of width 10 takes the keys 100 to
        // 129. The sum is formed in 64 bits because a start near the 32-bit limit plus the span
        // would overflow.
        return key >= request.first_start &&
               std::int64_t{key} < std::int64_t{request.first_start} +
                                       std::int64_t{request.count} * request.width;
    });
}

TrendControl pooled_control(const SubgroupSums &sums)
{
    TrendControl control;
    control.charted = true;
    control.centre = sums.grand_mean();
    control.sigma = sums.pooled_sigma();
    control.method = pooled_method;
    return control;
}

TrendControl interval_means(const OpenStore &store,
                            const PROCESS_CHARACTERISTIC_RECORD &characteristic,
                            const std::vector<KeyRequest> &requests)
{
    SubgroupSums sums;
    for_each_stored_subgroup(store, characteristic, StoredValues::filtered,
                             [&](const StoredSubgroup &subgroup) {
        // A subgroup is added once even if several requests cover its key.
        if (in_intervals(subgroup.interval_key, requests)) {
            sums.add(subgroup.values);
        }
        return true;
    });
    return pooled_control(sums);
}

ElementSource source_of(const StoredSubgroup &subgroup)
{
    return {subgroup.subgroup_id, subgroup.recorded_at};
}

TrendControl subgroup_means(const OpenStore &store,
                            const PROCESS_CHARACTERISTIC_RECORD &characteristic,
                            std::int64_t delivered)
{
    SubgroupSums sums;
    std::vector<ElementSource> sources;
    for_each_stored_subgroup(store, characteristic, StoredValues::filtered,
                             [&](const StoredSubgroup &subgroup) {
        // Tested before anything is added, so a `delivered` of 0 takes nothing. Subgroups that the
        // filter leaves empty are passed over and do not count.
        if (static_cast<std::int64_t>(sources.size()) == delivered) {
            return false;
        }
        if (!subgroup.values.empty()) {
            sums.add(subgroup.values);
            sources.push_back(source_of(subgroup));
        }
        return true;
    });
    TrendControl control = pooled_control(sums);
    control.sources = std::move(sources);
    return control;
}

TrendControl individuals(const OpenStore &store,
                         const PROCESS_CHARACTERISTIC_RECORD &characteristic,
                         std::int64_t delivered)
{
    TrendControl control;
    control.charted = true;
    control.method = moving_range_method;
    std::vector<double> values;
    for_each_stored_subgroup(store, characteristic, StoredValues::filtered,
                             [&](const StoredSubgroup &subgroup) {
        for (const double x : subgroup.values) {
            // The limit counts values here, so reading can stop in the middle of a subgroup. Each
            // value gets its own source, and values of one subgroup repeat theirs.
            if (static_cast<std::int64_t>(values.size()) == delivered) {
                return false;
            }
            values.push_back(x);
            control.sources.push_back(source_of(subgroup));
        }
        return true;
    });
    // The braces pass all values as a single subgroup.
    control.centre = grand_mean({values});
    // Ranges are taken between neighbours in reading order, also across the border of two
    // subgroups.
    control.sigma = moving_range_sigma(values);
    return control;
}

} // namespace

TrendControl trend_control(const OpenStore &store,
                           const PROCESS_CHARACTERISTIC_RECORD &characteristic,
                           std::int32_t statistic_code, const std::vector<KeyRequest> &requests,
                           std::int64_t delivered)
{
    switch (statistic_code) {
    case OLMTRD_STAT_MEAN:
        return interval_means(store, characteristic, requests);
    case OLMTRD_STAT_SUBGROUP_MEANS:
        return subgroup_means(store, characteristic, delivered);
    case OLMTRD_STAT_INDIVIDUALS:
        return individuals(store, characteristic, delivered);
    // Any other statistic gets a default TrendControl, and the store is not read.
    default:
        return {};
    }
}

} // namespace zeptrend
