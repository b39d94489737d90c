/* The walk over the fetched subgroups: each finds its definition entry and
 * its characteristic record, and its accepted values either join the open
 * interval (interval path) or become elements of their own (per-value path,
 * statistic codes 10 and 11). */
#include "host/database_library.h"
#include "trend/extraction_state.h"
#include "trend/interval_evaluation.h"
#include "trend/running_range.h"
#include "trend/trend_constants.h"

#include <cstring>

namespace {

enum class walk_step { go_on, end_with_open_interval, end_with_summary };

/* 32-bit counts grow as a 32-bit host's do: wrapping, not undefined. */
void add_to(int32_t &count, int32_t amount)
{
    count = static_cast<int32_t>(static_cast<uint32_t>(count) + static_cast<uint32_t>(amount));
}

/* Copies the first definition entry with the subgroup's key into the current
 * definition; without a match the current one stays. */
void look_up_definition(trd_extraction &x, int32_t definition_key)
{
    if (definition_key == x.current_definition.definition_key) {
        return;
    }
    for (int32_t d = 0; d < x.definition_count; ++d) {
        if (x.definitions()[d].definition_key == definition_key) {
            std::memcpy(&x.current_definition, &x.definitions()[d], sizeof x.current_definition);
            return;
        }
    }
}

/* The value filter of the subgroup's characteristic record (trend_rules.h):
 * bit 0 rejects values above upper_bound, bit 6 values not at or above
 * lower_bound (NaN among them). A value equal to a bound is accepted. */
bool accepted(const DB_CHARACTERISTIC_RECORD &record, double x)
{
    return olmtrd_value_accepted(record.characteristic_flags, record.upper_bound,
                                 record.lower_bound, x) != 0;
}

bool counts_per_value(const trd_extraction &x)
{
    return x.current_definition.counting_mode == trd_counting_per_value;
}

/* The indices of a subgroup's values, kept within the V value entries. */
struct value_run {
    int32_t first;
    int32_t last;
};

value_run values_of(const trd_extraction &x, const DB_SUBGROUP_ENTRY &e)
{
    return value_run{e.first_value < 0 ? 0 : e.first_value,
                     e.last_value >= x.value_count ? x.value_count - 1 : e.last_value};
}

/* For the percentage codes: every counted key equal to the value's
 * value_key adds to S1 1.0, or the value itself. */
void add_counted_shares(trd_extraction &x, const DB_VALUE_ENTRY &entry)
{
    const double share = counts_per_value(x) ? 1.0 : entry.value;
    for (int32_t k = 0; k < x.counted_keys.count; ++k) {
        if (x.counted_keys.keys[k] == entry.value_key) {
            x.sums.S1.s += share;
        }
    }
}

void add_value_to_interval(trd_extraction &x, const DB_VALUE_ENTRY &entry)
{
    const int32_t code = x.in.statistic_code;
    if (code == OLMTRD_STAT_MEAN || trd_is_spread_code(code)) {
        trd_add_to_sums(x.sums, entry.value);
    } else if (trd_is_percent_code(code)) {
        add_counted_shares(x, entry);
    }
}

/* Interval path: a subgroup beyond the open interval finishes it and opens
 * the interval of its key; then its accepted values join the open interval. */
walk_step take_into_interval(trd_extraction &x, const DB_SUBGROUP_ENTRY &e)
{
    const trd_extraction_request &in = x.in;
    const int32_t t = e.interval_key;
    if (t < in.first_start) {
        return walk_step::go_on;
    }
    int32_t &g = x.element;
    if (t >= in.interval_ends[g]) {
        if (in.counts[g] > 0) {
            trd_evaluate_interval(in.results, g, in.statistic_code, in.counts[g], x.sums,
                                  &x.characteristic);
        }
        const int64_t reached = (static_cast<int64_t>(t) - in.first_start) / in.interval_width;
        if (reached >= in.capacity) {
            return walk_step::end_with_summary;
        }
        g = static_cast<int32_t>(reached);
        x.sums = trd_interval_sums{};
    }

    int32_t accepted_count = 0;
    const value_run run = values_of(x, e);
    for (int32_t v = run.first; v <= run.last; ++v) {
        const DB_VALUE_ENTRY &entry = x.values()[v];
        if (accepted(x.characteristic, entry.value)) {
            ++accepted_count;
            add_value_to_interval(x, entry);
        }
    }
    const int32_t joined = counts_per_value(x) ? accepted_count : e.stored_count;
    add_to(in.counts[g], joined);
    add_to(in.summary->value_total, joined);
    return walk_step::go_on;
}

/* Stores one element of the per-value series; true when the arrays are full. */
bool store_element(trd_extraction &x, double result, int32_t count)
{
    int32_t &g = x.element;
    x.in.results[g] = result;
    x.in.counts[g] = count;
    trd_range_add(x.in.results[g]);
    ++g;
    return g == x.in.capacity;
}

/* Per-value path: code 10 makes every accepted value an element, code 11
 * the mean of the subgroup's accepted values, from the sums that an
 * interval's mean is formed of. */
walk_step take_per_value(trd_extraction &x, const DB_SUBGROUP_ENTRY &e)
{
    const bool individuals = x.in.statistic_code == OLMTRD_STAT_INDIVIDUALS;
    trd_interval_sums sums;
    const value_run run = values_of(x, e);
    for (int32_t v = run.first; v <= run.last; ++v) {
        const double value = x.values()[v].value;
        if (!accepted(x.characteristic, value)) {
            continue;
        }
        add_to(x.in.summary->value_total, 1);
        if (individuals) {
            if (store_element(x, value, 1)) {
                return walk_step::end_with_open_interval;
            }
        } else {
            trd_add_to_sums(sums, value);
        }
    }
    const int32_t accepted_count = sums.summed_count;
    if (!individuals && accepted_count > 0 &&
        store_element(x, trd_interval_mean(accepted_count, sums), accepted_count)) {
        return walk_step::end_with_open_interval;
    }
    return walk_step::go_on;
}

} // namespace

trd_end_start trd_walk_subgroups(trd_extraction &x)
{
    const bool per_value = trd_is_per_value_code(x.in.statistic_code);
    std::memset(&x.current_definition, 0, sizeof x.current_definition);
    for (int32_t i = 0; i < x.subgroup_count; ++i) {
        const DB_SUBGROUP_ENTRY &e = x.subgroups()[i];
        look_up_definition(x, e.definition_key);
        std::memset(&x.characteristic, 0, sizeof x.characteristic);
        static_cast<void>(ReadCharacteristicRecord(x.record_handle, i, &x.characteristic));

        const walk_step step = per_value ? take_per_value(x, e) : take_into_interval(x, e);
        if (step == walk_step::end_with_summary) {
            return trd_end_start::write_summary;
        }
        if (step == walk_step::end_with_open_interval) {
            return trd_end_start::evaluate_open_interval;
        }
        if (i % trd_cancel_stride == 0 && trd_user_cancels(x)) {
            return trd_end_start::evaluate_open_interval;
        }
    }
    return trd_end_start::evaluate_open_interval;
}
