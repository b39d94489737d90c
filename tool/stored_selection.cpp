/*
 * Reads a characteristic's subgroups from the store through one selection. The selection has no
 * handle and is state inside the database library, so selecting, both fetches and ending it must
 * stay in this order. Subgroups and values arrive as two flat arrays, which are joined by the
 * index range in each subgroup entry.
 */
#include "stored_selection.h"

#include "tool_errors.h"

#include <algorithm>
#include <cstring>

namespace zeptrend {

namespace {

// The database library's only selection mode: subgroups with their values.
constexpr int32_t subgroups_with_values = 3;
constexpr int32_t subgroup_entries = 1;
constexpr int32_t value_entries = 512;

// Ends the selection however the reading ends.
struct SelectionGuard {
    ~SelectionGuard() { EndSelection(); }
};

} // namespace

// A bound counts only when its flag is set, and a value equal to a bound passes.
bool passes_value_filter(const PROCESS_CHARACTERISTIC_RECORD &characteristic, double value)
{
    const int32_t flags = characteristic.characteristic_flags;
    const double upper = characteristic.upper_bound;
    const double lower = characteristic.lower_bound;
    if ((flags & PROCESS_FLAG_UPPER_BOUND) != 0 && value > upper) {
        return false;
    }
    return (flags & PROCESS_FLAG_LOWER_BOUND) == 0 || value >= lower;
}

std::vector<StoredSubgroup> read_stored_subgroups(const OpenStore &store,
                                                  const PROCESS_CHARACTERISTIC_RECORD &characteristic,
                                                  StoredValues which)
{
    // Declared before the selection so that it also ends one that failed. On an error the message
    // is copied into the exception before this destructor runs.
    const SelectionGuard guard;
    // 0 as the second selector takes every subgroup, as the trend command's
    // extraction does; the result sizes both kinds of entries.
    const int32_t size = SelectStoredData(0, store.source(), characteristic.characteristic_id, 0,
                                          subgroups_with_values);
    if (size < 0) {
        throw DataError(GetStoreError());
    }
    std::vector<PROCESS_SUBGROUP_ENTRY> subgroups(static_cast<std::size_t>(size));
    std::vector<PROCESS_VALUE_ENTRY> values(static_cast<std::size_t>(size));
    const int32_t subgroup_count =
        size == 0 ? 0 : FetchSelectedEntries(subgroups.data(), size, subgroup_entries);
    const int32_t value_count =
        size == 0 ? 0 : FetchSelectedEntries(values.data(), size, value_entries);
    if (subgroup_count < 0 || value_count < 0) {
        throw DataError(GetStoreError());
    }

    std::vector<StoredSubgroup> read;
    for (int32_t i = 0; i < std::min(subgroup_count, size); ++i) {
        const PROCESS_SUBGROUP_ENTRY &entry = subgroups[static_cast<std::size_t>(i)];
        StoredSubgroup &subgroup = read.emplace_back();
        subgroup.subgroup_id = entry.subgroup_id;
        subgroup.interval_key = entry.interval_key;
        // The field has a fixed size and may be filled to its end without a terminator, where
        // strnlen stops.
        subgroup.recorded_at.assign(entry.recorded_at,
                                    strnlen(entry.recorded_at, sizeof entry.recorded_at));
        // Both indices are inclusive and are clamped to the values fetched: entries 4 to 6 with 6
        // values read 4 and 5. A subgroup left without values stays in the result.
        const int32_t last = std::min(entry.last_value, value_count - 1);
        for (int32_t v = std::max(entry.first_value, 0); v <= last; ++v) {
            // A copy: the packed entry's double may lie where no reference may point.
            const double value = values[static_cast<std::size_t>(v)].value;
            if (which == StoredValues::all || passes_value_filter(characteristic, value)) {
                subgroup.values.push_back(value);
            }
        }
    }
    return read;
}

} // namespace zeptrend
