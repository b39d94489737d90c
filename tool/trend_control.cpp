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
        return key >= request.first_start &&
               std::int64_t{key} < std::int64_t{request.first_start} +
                                       std::int64_t{request.count} * request.width;
    });
}

TrendControl pooled_control(const std::vector<std::vector<double>> &values)
{
    TrendControl control;
    control.charted = true;
    control.centre = grand_mean(values);
    control.sigma = pooled_sigma(values);
    control.method = pooled_method;
    return control;
}

TrendControl interval_means(const std::vector<StoredSubgroup> &subgroups,
                            const std::vector<KeyRequest> &requests)
{
    std::vector<std::vector<double>> values;
    for (const auto &subgroup : subgroups) {
        if (in_intervals(subgroup.interval_key, requests)) {
            values.push_back(subgroup.values);
        }
    }
    return pooled_control(values);
}

TrendControl subgroup_means(const std::vector<StoredSubgroup> &subgroups, std::int64_t delivered)
{
    std::vector<std::vector<double>> values;
    std::vector<const StoredSubgroup *> sources;
    for (const auto &subgroup : subgroups) {
        if (static_cast<std::int64_t>(sources.size()) == delivered) {
            break;
        }
        if (!subgroup.values.empty()) {
            values.push_back(subgroup.values);
            sources.push_back(&subgroup);
        }
    }
    TrendControl control = pooled_control(values);
    control.sources = std::move(sources);
    return control;
}

TrendControl individuals(const std::vector<StoredSubgroup> &subgroups, std::int64_t delivered)
{
    TrendControl control;
    control.charted = true;
    control.method = moving_range_method;
    std::vector<double> values;
    for (const auto &subgroup : subgroups) {
        for (const double x : subgroup.values) {
            if (static_cast<std::int64_t>(values.size()) == delivered) {
                break;
            }
            values.push_back(x);
            control.sources.push_back(&subgroup);
        }
    }
    control.centre = grand_mean({values});
    control.sigma = moving_range_sigma(values);
    return control;
}

} // namespace

TrendControl trend_control(const std::vector<StoredSubgroup> &subgroups,
                           std::int32_t statistic_code, const std::vector<KeyRequest> &requests,
                           std::int64_t delivered)
{
    switch (statistic_code) {
    case OLMTRD_STAT_MEAN:
        return interval_means(subgroups, requests);
    case OLMTRD_STAT_SUBGROUP_MEANS:
        return subgroup_means(subgroups, delivered);
    case OLMTRD_STAT_INDIVIDUALS:
        return individuals(subgroups, delivered);
    default:
        return {};
    }
}

} // namespace zeptrend
