/*
 * Counts, for each trend interval, the stored subgroups whose recorded period reaches outside it.
 * The period records are read first, and without them the subgroups are not read. A subgroup is
 * then looked up twice by binary search: by its id among the period records, and by its interval
 * key among the intervals. Its period, rebuilt from the record's origin and length, is compared
 * with the interval's bounds in seconds.
 */
#include "straddling_subgroups.h"

#include "spc_errors.h"
#include "store_history.h"
#include "stored_selection.h"

#include <algorithm>

namespace zeptrend::spc {

namespace {

// A period record with its origin parsed. It holds for the ids from first_subgroup_id to
// last_subgroup_id, both included.
struct KnownPeriod {
    std::int32_t first_subgroup_id;
    std::int32_t last_subgroup_id;
    std::int64_t seconds;
    std::int64_t origin;
};

std::vector<KnownPeriod> known_periods(const OpenStore &store, std::int32_t characteristic_id)
{
    std::vector<KnownPeriod> known;
    for (const PROCESS_SUBGROUP_PERIOD &p : stored_subgroup_periods(store, characteristic_id)) {
        const std::optional<std::int64_t> origin = zep_time::parse_time_stamp(p.origin);
        if (!origin || p.seconds <= 0) {
            throw DataError(std::string("the store records a subgroup period from ") + p.origin +
                            ", which this tool cannot read");
        }
        known.push_back({p.first_subgroup_id, p.last_subgroup_id, p.seconds, *origin});
    }
    return known;
}

// The period of the subgroup `id`, when an import recorded one.
const KnownPeriod *period_of(const std::vector<KnownPeriod> &known, std::int32_t id)
{
    // Finds the first record that starts after `id`, so the one before it is the sole candidate.
    // This needs the records in ascending order of first id, without overlaps. With records for 1
    // to 10 and 21 to 30, id 15 gets the first as candidate and fails on its last id.
    auto after = std::upper_bound(
        known.begin(), known.end(), id,
        [](std::int32_t value, const KnownPeriod &p) { return value < p.first_subgroup_id; });
    if (after == known.begin()) {
        return nullptr;
    }
    const KnownPeriod &candidate = *(after - 1);
    return id <= candidate.last_subgroup_id ? &candidate : nullptr;
}

} // namespace

std::vector<std::int32_t> straddling_subgroups(const OpenStore &store,
                                               const PROCESS_CHARACTERISTIC_RECORD &characteristic,
                                               const zep_time::KeyTime &key_time,
                                               const std::vector<std::int32_t> &starts,
                                               const std::vector<std::int32_t> &ends)
{
    const std::vector<KnownPeriod> known = known_periods(store, characteristic.characteristic_id);
    // Empty, not a vector of zeros; note_straddling sums the counts, so both mean that none
    // straddle.
    if (known.empty() || starts.empty()) {
        return {};
    }
    std::vector<std::int32_t> straddling(starts.size(), 0);
    for_each_stored_subgroup(
        store, characteristic, StoredValues::filtered, [&](const StoredSubgroup &subgroup) {
            const KnownPeriod *period = period_of(known, subgroup.subgroup_id);
            const std::optional<std::int64_t> first =
                zep_time::parse_time_stamp(subgroup.recorded_at);
            // Without a period, a readable time or an accepted value there is nothing to compare;
            // true goes on to the next subgroup.
            if (period == nullptr || !first || subgroup.values.empty()) {
                return true;
            }
            // The interval that holds its key: the last that starts at or before it.
            const auto after =
                std::upper_bound(starts.begin(), starts.end(), subgroup.interval_key);
            if (after == starts.begin()) {
                return true;
            }
            const auto element = static_cast<std::size_t>(after - starts.begin() - 1);
            // Ends are exclusive, so a key equal to an interval's end is not in it. The test also
            // drops keys in a gap between intervals or after the last.
            if (subgroup.interval_key >= ends[element]) {
                return true;
            }
            // With origin 0, periods of 28800 s and a subgroup recorded at 30000, one whole period
            // has passed: it begins at 28800 and ends at 57600. An interval from 0 to 43200 holds
            // the time but not the whole period, so the subgroup is counted.
            const std::int64_t begins =
                period->origin +
                zep_time::periods_since(period->origin, period->seconds, *first) * period->seconds;
            // A period that ends exactly at the interval's end fits, and one that reaches out on
            // both sides counts once.
            if (begins < zep_time::key_start(key_time, starts[element]) ||
                begins + period->seconds > zep_time::key_start(key_time, ends[element])) {
                ++straddling[element];
            }
            return true;
        });
    return straddling;
}

} // namespace zeptrend::spc
