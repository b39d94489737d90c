// The subgroups of one characteristic as the trend library sees them: read
// through the database library's own selection, in its order (ascending
// interval key, then time stamp, then id), each with the values that pass
// the characteristic's value filter.
#ifndef ZEPTREND_STORED_SELECTION_H
#define ZEPTREND_STORED_SELECTION_H

#include "store_access.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zeptrend::spc {

// Which of a subgroup's values are read: those that the characteristic's
// value filter accepts, as the trend library reads them, or every stored one;
// all_with_keys also gives each value's position and value key, all that a copy
// of the store needs.
enum class StoredValues { filtered, all, all_with_keys };

// Where a stored value lies in its subgroup, and its value key.
struct StoredValueKey {
    int32_t position = 0;
    int32_t value_key = 0;
};

struct StoredSubgroup {
    int32_t subgroup_id = 0;
    int32_t interval_key = 0;
    int32_t definition_key = 0;
    int32_t stored_count = 0;
    std::string recorded_at;                // "YYYY-MM-DDTHH:MM:SS"
    std::vector<double> values;             // in position order
    std::vector<StoredValueKey> value_keys; // one per value with all_with_keys, else none
};

// Calls `visit` with each subgroup of `characteristic` in turn, with the
// values `which`, until it returns false. The entries are fetched a block at
// a time, so memory does not grow with the selection; the subgroup passed is
// valid during the call only. DataError with the store's message when the
// selection fails. Must not run while a trend extraction is selecting.
void for_each_stored_subgroup(const OpenStore &store,
                              const PROCESS_CHARACTERISTIC_RECORD &characteristic,
                              StoredValues which,
                              const std::function<bool(const StoredSubgroup &)> &visit);

// The trend library's value filter (trend_rules.h): bit 0 of the flags
// rejects values above upper_bound, bit 6 values not at or above
// lower_bound; a value equal to a bound is accepted.
bool passes_value_filter(const PROCESS_CHARACTERISTIC_RECORD &characteristic, double value);

} // namespace zeptrend::spc

#endif
