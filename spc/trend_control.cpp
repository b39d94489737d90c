/*
 * Forms the centre line and sigma of a trend's control chart by one of two routes. For interval
 * means, an IntervalMeansWatch registers for the selected entries, sums each subgroup's accepted
 * values as they pass, then adds up the subgroups in the requested intervals; control() gives the
 * result after the extraction. For the per-value statistics, trend_control reads the stored
 * subgroups and takes as many elements as the trend delivered. Subgroup data end in
 * pooled_control, individual values in a moving-range sigma.
 */
#include "trend_control.h"

#include "process_store.h"

#include "zepTrend6.h"

#include <algorithm>

namespace zeptrend::spc {

namespace {

constexpr const char *pooled_method = "pooled s / c4";
// 1.128 is d2 for ranges of two values, the factor between a mean moving range and sigma for
// normal data.
constexpr const char *moving_range_method = "MR-bar / 1.128";

// Whether a subgroup of key `key` falls into one of the requested intervals.
bool in_intervals(std::int32_t key, const std::vector<KeyRequest> &requests)
{
    // A request's end key is excluded, so a subgroup on the key where one request ends and the
    // next begins matches the later one. any_of counts a subgroup once even if requests overlap.
    return std::any_of(requests.begin(), requests.end(), [key](const KeyRequest &request) {
        return key >= request.first_start && key < request.end();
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
                                 // `sources` doubles as the count of subgroups taken. Those
                                 // without an accepted value are passed over, which keeps
                                 // sources[i] the subgroup of element i.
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
                                     // Tested per value, since the trend may end inside a
                                     // subgroup: with 5 delivered and subgroups of 3, the second
                                     // gives two values. A source is added per value, so elements
                                     // of one subgroup repeat it.
                                     if (static_cast<std::int64_t>(values.size()) == delivered) {
                                         return false;
                                     }
                                     values.push_back(x);
                                     control.sources.push_back(source_of(subgroup));
                                 }
                                 return true;
                             });
    control.centre = grand_mean({values});
    // Moving ranges depend on the order of the values, so they must stay as read.
    control.sigma = moving_range_sigma(values);
    return control;
}

} // namespace

IntervalMeansWatch::IntervalMeansWatch(const PROCESS_CHARACTERISTIC_RECORD &characteristic,
                                       const std::vector<KeyRequest> &requests)
    : characteristic_(characteristic), requests_(requests)
{
    // The watcher holds a bare pointer to this object, so the object must stay where it is; hence
    // no copying.
    WatchSelectedEntries(see, this);
}

// Ends the registration, so that no later selection calls into a destroyed object.
IntervalMeansWatch::~IntervalMeansWatch() { WatchSelectedEntries(nullptr, nullptr); }

void ZEP_HOST_CALL IntervalMeansWatch::see(void *context, const void *entries, std::int32_t count,
                                           std::int32_t kind)
{
    auto &watch = *static_cast<IntervalMeansWatch *>(context);
    try {
        // Value entries that come after subgroup entries belong to a new selection. For calls of
        // values, values, subgroups, values, subgroups, the first three are used, the fourth sets
        // `done` and the fifth is ignored.
        if (kind == PROCESS_ENTRY_VALUES && watch.phase_ == Phase::values) {
            watch.see_values(entries, count);
        } else if (kind == PROCESS_ENTRY_VALUES) {
            watch.phase_ = Phase::done;
        } else if (watch.phase_ != Phase::done) {
            watch.see_subgroups(entries, count);
        }
    } catch (...) {
        // Kept for control() to rethrow on the caller's side; `done` stops further gathering from
        // a half-built state.
        watch.failure_ = std::current_exception();
        watch.phase_ = Phase::done;
    }
}

void IntervalMeansWatch::see_values(const void *entries, std::int32_t count)
{
    zep_store::for_each_entry<PROCESS_VALUE_ENTRY>(
        entries, count, [&](const PROCESS_VALUE_ENTRY &entry) {
            if ((entry.entry_flags & PROCESS_VALUE_PLACEHOLDER) != 0 || entry.subgroup_index < 0) {
                return;
            }
            // A change of index closes the subgroup before it, so a subgroup's entries must come
            // together: end_subgroup assigns its summary, and a second run of the same index would
            // replace the first.
            if (entry.subgroup_index != subgroup_index_) {
                end_subgroup();
                subgroup_index_ = entry.subgroup_index;
            }
            // A copy: the packed entry's double may lie where no reference may point.
            const double x = entry.value;
            // Filtered after the index is set, so a subgroup whose values are all refused still
            // gets its place in summaries_.
            if (passes_value_filter(characteristic_, x)) {
                values_.push_back(x);
            }
        });
}

void IntervalMeansWatch::end_subgroup()
{
    if (subgroup_index_ < 0) {
        return;
    }
    const auto index = static_cast<std::size_t>(subgroup_index_);
    // Entries may skip an index: after 0, index 3 grows the deque to four, and 1 and 2 keep empty
    // summaries with n 0.
    if (summaries_.size() <= index) {
        summaries_.resize(index + 1);
    }
    summaries_[index] = summary_of(values_);
    values_.clear();
    subgroup_index_ = -1;
}

void IntervalMeansWatch::see_subgroups(const void *entries, std::int32_t count)
{
    if (phase_ == Phase::values) {
        // No later value entry closes the last subgroup, so the first subgroup entries do.
        end_subgroup();
        phase_ = Phase::subgroups;
    }
    zep_store::for_each_entry<PROCESS_SUBGROUP_ENTRY>(
        entries, count, [&](const PROCESS_SUBGROUP_ENTRY &entry) {
            // The n-th subgroup entry is paired with summary n. The counter runs on across calls
            // and also counts subgroups outside the intervals; otherwise later entries would take
            // the wrong sums. Subgroups past the last summary had no usable value entry.
            if (subgroups_seen_ < summaries_.size() &&
                in_intervals(entry.interval_key, requests_)) {
                sums_.add(summaries_[subgroups_seen_]);
            }
            ++subgroups_seen_;
        });
}

TrendControl IntervalMeansWatch::control() const
{
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    return pooled_control(sums_);
}

TrendControl trend_control(const OpenStore &store,
                           const PROCESS_CHARACTERISTIC_RECORD &characteristic,
                           std::int32_t statistic_code, std::int64_t delivered)
{
    switch (statistic_code) {
    case OLMTRD_STAT_SUBGROUP_MEANS:
        return subgroup_means(store, characteristic, delivered);
    case OLMTRD_STAT_INDIVIDUALS:
        return individuals(store, characteristic, delivered);
    default:
        return {};
    }
}

} // namespace zeptrend::spc
